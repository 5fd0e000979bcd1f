/*
 * Quotes values for ODBC connection texts and reads the DRIVER key back out. connection_value and
 * tds_connection_value return the value as given when no reader would misread it, a braced form
 * otherwise, or nullopt when no form reads back the same. driver_name walks the "key=value;"
 * pairs, undoing the braces.
 */
#include "platform/odbc/connection_text.h"

#include <cctype>

#include "base/ascii.h"

namespace vestra::platform::odbc {

namespace {

bool is_white(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool has(std::string_view value, std::string_view characters) {
    return value.find_first_of(characters) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> connection_value(std::string_view value) {
    if (value.find('\0') != std::string_view::npos) return std::nullopt;
    if (!value.empty() && (is_white(value.front()) || is_white(value.back()))) return std::nullopt;
    // For example, "a;b" becomes "{a;b}" and "x}y" becomes "{x}}y}".
    if (!has(value, ";{}=")) return std::string(value);
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    return out + "}";
}

std::optional<std::string> tds_connection_value(std::string_view value) {
    if (value.find('\0') != std::string_view::npos) return std::nullopt;
    // For example, "plain" stays as given, "a;b" becomes "{a;b}" and "{x" becomes "{{x}".
    if (!has(value, ";") && (value.empty() || value.front() != '{')) return std::string(value);
    if (has(value, "}")) return std::nullopt;
    return "{" + std::string(value) + "}";
}

std::string driver_name(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const size_t eq = text.find('=', i);
        if (eq == std::string_view::npos) break;
        const std::string_view key = text.substr(i, eq - i);
        std::string value;
        size_t next = eq + 1;
        if (next < text.size() && text[next] == '{') {
            for (++next; next < text.size(); ++next) {
                if (text[next] == '}') {
                    // Inside braces "}}" stands for one "}" and a single "}" ends the value;
                    // anything after it up to the next ";" is skipped.
                    if (next + 1 < text.size() && text[next + 1] == '}') {
                        value += '}';
                        ++next;
                        continue;
                    }
                    ++next;
                    break;
                }
                value += text[next];
            }
            next = text.find(';', next);
        } else {
            next = text.find(';', next);
            value = std::string(text.substr(eq + 1, next == std::string_view::npos ? std::string_view::npos : next - eq - 1));
        }
        // Keys compare ignoring case but are not trimmed, so " DRIVER" with a leading space does
        // not match.
        if (base::equal_ignoring_case(key, "DRIVER")) return value;
        if (next == std::string_view::npos) break;
        i = next + 1;
    }
    return {};
}

}  // namespace vestra::platform::odbc
