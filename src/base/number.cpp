/*
 * Reads automation variants as numbers under the scripting runtime's rules for texts. number_of
 * maps the numeric kinds directly and sends texts to parse_number, which trims blanks and chooses
 * the "&H"/"&O" reader or the decimal reader. whole_number_of and equals_number build on
 * number_of. digits_number_in accepts only digit texts or numeric kinds before applying its range.
 */
#include "base/number.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace vestra::base {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "&H" + hex digits or "&O" + octal digits, read as an unsigned value.
std::optional<double> parse_prefixed(std::string_view digits, int base) {
    // 16 hex digits fill 64 bits; 22 octal digits can exceed 64 bits, and from_chars then reports
    // out of range.
    if (digits.empty() || digits.size() > (base == 16 ? 16u : 22u)) return std::nullopt;
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    // Read as unsigned, so "&HFFFF" is 65535, not -1; values above 2^53 lose precision as a
    // double.
    return static_cast<double>(value);
}

// Sign, digits with an optional fraction, an optional exponent ("e" or "d").
std::optional<double> parse_decimal(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // The sign is left out of the text passed to from_chars and applied at the end.
    const size_t mantissa = i;
    size_t digits = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && is_digit(text[i]); ++i) ++digits;
    // Needs at least one digit on either side of the point: ".5" and "5." are read, while "." and
    // "+" are rejected.
    if (digits == 0) return std::nullopt;
    std::string number(text.substr(mantissa, i - mantissa));
    if (i < text.size() && std::string_view("eEdD").find(text[i]) != std::string_view::npos) {
        // A "d" exponent is rewritten as "e" for from_chars, so "1d3" reads as 1000.
        number += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
        const size_t exponent = i;
        for (; i < text.size() && is_digit(text[i]); ++i) number += text[i];
        // An exponent marker without digits, as in "1e", is rejected.
        if (i == exponent) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A value out of range, such as "1e400", is rejected.
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
    return text.front() == '-' ? -value : value;
}

// A text that reads as a number, as the scripting runtime reads it.
std::optional<double> parse_number(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // "&" followed by any letter other than H or O is rejected; "&" on its own goes to the decimal
    // reader and fails there.
    if (text.size() >= 2 && text[0] == '&') {
        if (text[1] == 'h' || text[1] == 'H') return parse_prefixed(text.substr(2), 16);
        if (text[1] == 'o' || text[1] == 'O') return parse_prefixed(text.substr(2), 8);
        return std::nullopt;
    }
    return parse_decimal(text);
}

}  // namespace

std::optional<double> number_of(const Variant& value) {
    if (value.is<Empty>()) return 0.0;
    if (value.is<int16_t>()) return value.get<int16_t>();
    if (value.is<int32_t>()) return value.get<int32_t>();
    if (value.is<double>()) return value.get<double>();
    // True is -1, as in the scripting runtime.
    if (value.is<bool>()) return value.get<bool>() ? -1.0 : 0.0;
    if (value.is<std::string>()) return parse_number(value.get<std::string>());
    return std::nullopt;
}

std::optional<int64_t> whole_number_of(const Variant& value) {
    const auto n = number_of(value);
    // Rejects fractions, and magnitudes past about 9.2e18, so that the cast to int64 stays in
    // range.
    if (!n || std::trunc(*n) != *n || std::fabs(*n) > 9.2e18) return std::nullopt;
    return static_cast<int64_t>(*n);
}

std::optional<int64_t> digits_number_in(const Variant& value, int64_t least, int64_t most) {
    std::optional<int64_t> n;
    if (value.is<std::string>()) {
        const std::string& text = value.get<std::string>();
        // The length limit follows from `most`: with most = 65535, "00080" passes and reads as 80,
        // while "000080" is rejected.
        if (text.empty() || text.size() > std::to_string(most).size() ||
            !std::all_of(text.begin(), text.end(), is_digit))
            return std::nullopt;
        n = std::stoll(text);
    } else if (value.is<int16_t>() || value.is<int32_t>() || value.is<double>()) {
        n = whole_number_of(value);
    }
    if (!n || *n < least || *n > most) return std::nullopt;
    return n;
}

bool equals_number(const Variant& value, double n) {
    const auto v = number_of(value);
    // For example, "  &H10 " equals 16.
    return v && *v == n;
}

}  // namespace vestra::base
