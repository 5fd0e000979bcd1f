#include "platform/odbc/connection_text.h"

#include "base/ascii.h"

namespace vestra::platform::odbc {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool needs_braces(std::string_view value) {
    if (value.empty()) return false;
    if (is_blank(value.front()) || is_blank(value.back())) return true;
    return value.find_first_of(";{}=") != std::string_view::npos;
}

}  // namespace

std::string connection_value(std::string_view value) {
    if (!needs_braces(value)) return std::string(value);
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    return out + "}";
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
        if (base::equal_ignoring_case(key, "DRIVER")) return value;
        if (next == std::string_view::npos) break;
        i = next + 1;
    }
    return {};
}

}  // namespace vestra::platform::odbc
