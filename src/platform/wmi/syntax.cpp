/*
 * Reads and writes WQL text. Reader walks the text with a cursor, at_; each reading method skips
 * blanks and then advances only past what it recognised, so a caller can try alternatives one
 * after another. same_name and same_value give WQL's case-insensitive comparisons. literal
 * produces text that Reader::literal reads back, and wql_string is its entry point for plain text.
 */
#include "platform/wmi/syntax.h"
#include "platform/wmi/wmi.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/ascii.h"
#include "base/error.h"
#include "base/number.h"

namespace vestra::platform::wmi::syntax {
namespace {

bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

bool same_name(std::string_view a, std::string_view b) {
    return base::equal_ignoring_case(a, b);
}

bool same_value(const base::Variant& a, const base::Variant& b) {
    // Text is checked first, so text against a boolean takes the numeric branch here, not the
    // zero-or-nonzero one below. Two texts compare without case, so 'Running' equals 'running'.
    if (a.is_text() || b.is_text()) {
        if (!a.is_text() || !b.is_text()) {
            // A number compared with its text, as WQL converts them.
            const auto x = base::number_of(a), y = base::number_of(b);
            return x && y && *x == *y;
        }
        return same_name(a.get<std::string>(), b.get<std::string>());
    }
    if (a.is<bool>() || b.is<bool>()) {
        // With a boolean on either side, both values are compared as zero or nonzero numbers from
        // number_of.
        const auto x = base::number_of(a), y = base::number_of(b);
        return x && y && (*x != 0) == (*y != 0);
    }
    const auto x = base::number_of(a), y = base::number_of(b);
    return x && y && *x == *y;
}

std::string literal(const base::Variant& value) {
    if (value.is<bool>()) return value.get<bool>() ? "TRUE" : "FALSE";
    if (value.is<double>()) {
        // Plain decimal digits: the reader takes no exponent.
        char digits[400];
        // A double's shortest fixed form, even for the smallest subnormal, fits within the
        // 400-character buffer.
        const auto written = std::to_chars(digits, digits + sizeof digits, value.get<double>(), std::chars_format::fixed);
        return std::string(digits, written.ptr);
    }
    if (!value.is_text()) return base::to_text(value);
    // Only backslash and single quote are escaped, so O'Brien becomes 'O\'Brien', and double
    // quotes pass through unchanged.
    std::string out = "'";
    for (char c : value.get<std::string>()) {
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    return out + "'";
}

void Reader::skip_blanks() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
}

bool Reader::at_end() {
    skip_blanks();
    return at_ == text_.size();
}

// Takes the longest run of letters, digits and underscores, so "Win32_Service.Name" yields
// "Win32_Service".
std::optional<std::string> Reader::name() {
    skip_blanks();
    const size_t start = at_;
    while (at_ < text_.size() && name_char(text_[at_])) ++at_;
    if (at_ == start) return std::nullopt;
    return std::string(text_.substr(start, at_ - start));
}

bool Reader::keyword(std::string_view word) {
    skip_blanks();
    // The length check keeps substr in range, and the match ignores case.
    if (text_.size() - at_ < word.size() || !same_name(text_.substr(at_, word.size()), word)) return false;
    // The word must end at a boundary, so "from" matches "FROM x" but not "fromage".
    if (at_ + word.size() < text_.size() && name_char(text_[at_ + word.size()])) return false;
    at_ += word.size();
    return true;
}

bool Reader::symbol(std::string_view symbol) {
    skip_blanks();
    // The match is exact and case-sensitive, with no boundary check, so "<" would also match the
    // start of "<>".
    if (text_.substr(at_, symbol.size()) != symbol) return false;
    at_ += symbol.size();
    return true;
}

// The error code comes from the caller, so the query reader reports its own code for bad escapes
// and unclosed quotes.
std::optional<base::Variant> Reader::literal(int error) {
    skip_blanks();
    if (at_ == text_.size()) return std::nullopt;
    const char quote = text_[at_];
    if (quote == '\'' || quote == '"') {
        std::string value;
        for (size_t i = at_ + 1; i < text_.size(); ++i) {
            const char c = text_[i];
            if (c == quote) {
                at_ = i + 1;
                return base::Variant(std::move(value));
            }
            if (c == '\\') {
                // Only \\, \' and \" are escapes. Any other backslash, or one at the very end,
                // throws.
                if (i + 1 == text_.size() || (text_[i + 1] != '\\' && text_[i + 1] != '\'' && text_[i + 1] != '"'))
                    throw base::Error(error, "bad escape in a quoted text");
                value += text_[++i];
            } else {
                value += c;
            }
        }
        throw base::Error(error, "unclosed quote");
    }
    // TRUE and FALSE are read as keywords, so case is ignored and "TRUEX" is not a boolean.
    if (keyword("TRUE")) return base::Variant(true);
    if (keyword("FALSE")) return base::Variant(false);
    size_t end = at_;
    if (end < text_.size() && (text_[end] == '-' || text_[end] == '+')) ++end;
    while (end < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[end])) || text_[end] == '.')) ++end;
    // A run must end with a digit, so "1." and a lone "-" give nullopt, while "1.2.3" reaches
    // strtod and throws.
    if (end == at_ || !std::isdigit(static_cast<unsigned char>(text_[end - 1]))) return std::nullopt;
    const std::string digits(text_.substr(at_, end - at_));
    char* stop = nullptr;
    const double n = std::strtod(digits.c_str(), &stop);
    if (*stop) throw base::Error(error, "bad number " + digits);
    at_ = end;
    // Whole values in int32 range become int32, so "3.0" gives 3. Values like "3000000000" and
    // "2.5" stay double.
    if (n == std::trunc(n) && n >= INT32_MIN && n <= INT32_MAX) return base::Variant(static_cast<int32_t>(n));
    return base::Variant(n);
}

// Starts at the cursor, just past a '{' the caller consumed, without skipping blanks. Quoted text
// and its backslash escapes cannot end the scan, so Win32_X.Name='a}b' stays whole. A nullopt
// result leaves the cursor unmoved.
std::optional<std::string> Reader::braced() {
    char quote = 0;
    for (size_t i = at_; i < text_.size(); ++i) {
        const char c = text_[i];
        if (quote) {
            if (c == '\\') ++i;
            else if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '}') {
            std::string inside(text_.substr(at_, i - at_));
            at_ = i + 1;
            return inside;
        }
    }
    return std::nullopt;
}

}  // namespace vestra::platform::wmi::syntax

namespace vestra::platform::wmi {

// Quotes text as a WQL literal, so C:\a becomes 'C:\\a'.
std::string wql_string(std::string_view text) { return syntax::literal(base::Variant(text)); }

}  // namespace vestra::platform::wmi
