#pragma once
// Reads back the VBScript string expressions that the mail scripts hold, strictly:
// only the forms the system writes ("..." with doubled quotes, Chr(0), Chr(10),
// Chr(13), Chr(37), ChrW(n), joined by "&" without blanks; no empty or adjacent
// quoted parts unless the whole value is ""). Header only, so the fuzz targets
// use it too.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/codepage.h"

namespace vestra::testing {

struct DecodedExpression {
    std::string value;  // UTF-8
    size_t length = 0;  // bytes of the expression
};

namespace detail {

inline void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// "Name(digits)" at `at`: the number, `at` moved past it; nullopt otherwise.
inline std::optional<uint32_t> call_of(std::string_view text, size_t& at, std::string_view name) {
    const std::string open = std::string(name) + "(";
    if (text.substr(at, open.size()) != open) return std::nullopt;
    size_t i = at + open.size();
    const size_t digits_start = i;
    uint32_t n = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - digits_start < 6) n = n * 10 + (text[i++] - '0');
    const size_t digits = i - digits_start;
    if (digits == 0 || (digits > 1 && text[digits_start] == '0') || i >= text.size() || text[i] != ')')
        return std::nullopt;
    at = i + 1;
    return n;
}

}  // namespace detail

// The expression at the start of `text` (ANSI bytes in `code_page`); nullopt when
// none stands there.
inline std::optional<DecodedExpression> decode_string_expression(std::string_view text, int code_page) {
    std::string value;
    size_t at = 0;
    bool last_quoted = false;
    char32_t high_surrogate = 0;
    for (size_t part = 0;; ++part) {
        if (at < text.size() && text[at] == '"') {
            if (last_quoted || high_surrogate) return std::nullopt;
            std::string bytes;
            size_t i = at + 1;
            for (;; ++i) {
                if (i >= text.size()) return std::nullopt;
                const char c = text[i];
                if (c == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        bytes += '"';
                        ++i;
                        continue;
                    }
                    break;
                }
                if (c == '\r' || c == '\n' || c == '%' || c == '\0') return std::nullopt;
                bytes += c;
            }
            at = i + 1;
            if (bytes.empty() && (part > 0 || (at < text.size() && text[at] == '&'))) return std::nullopt;
            value += base::from_ansi(bytes, code_page);
            last_quoted = true;
        } else if (const auto chr = detail::call_of(text, at, "Chr")) {
            if (high_surrogate || !(*chr == 0 || *chr == 10 || *chr == 13 || *chr == 37)) return std::nullopt;
            value += static_cast<char>(*chr);
            last_quoted = false;
        } else if (const auto unit = detail::call_of(text, at, "ChrW")) {
            if (*unit < 0x80 || *unit > 0xFFFF) return std::nullopt;
            const bool high = *unit >= 0xD800 && *unit < 0xDC00;
            const bool low = *unit >= 0xDC00 && *unit < 0xE000;
            if (high_surrogate) {
                if (!low) return std::nullopt;
                detail::append_utf8(value, 0x10000 + ((high_surrogate - 0xD800) << 10) + (*unit - 0xDC00));
                high_surrogate = 0;
            } else if (high) {
                high_surrogate = *unit;
            } else if (low) {
                return std::nullopt;
            } else {
                detail::append_utf8(value, *unit);
            }
            last_quoted = false;
        } else {
            return std::nullopt;
        }
        if (at >= text.size() || text[at] != '&') break;
        ++at;
    }
    if (high_surrogate) return std::nullopt;
    return DecodedExpression{std::move(value), at};
}

}  // namespace vestra::testing
