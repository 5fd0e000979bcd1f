/*
 * Takes the vestrahost value out of a raw query and splits it into fields. The split on "_" comes
 * first and percent-decoding second, so an escaped "%5F" survives as a "_" inside its field.
 */
#include "tools/vestra_page/query.h"

#include "base/fields.h"

namespace vestra::tools::page {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percent_decode(std::string_view raw) {
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        // Both hex digits must lie inside the text, so "%4" at the end or "%zq" is copied byte by
        // byte.
        if (raw[i] == '%' && i + 2 < raw.size()) {
            const int hi = hex_value(raw[i + 1]), lo = hex_value(raw[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += raw[i];
    }
    return out;
}

std::string raw_vestrahost(std::string_view query) {
    constexpr std::string_view key = "vestrahost=";
    const auto at = query.find(key);
    // Only the first "vestrahost=" is examined, and it must open the query or follow "&".
    if (at == std::string_view::npos || (at != 0 && query[at - 1] != '&')) return {};
    return std::string(query.substr(at + key.size()));
}

std::vector<std::string> decoded_fields(std::string_view raw_value) {
    std::vector<std::string> fields;
    for (const std::string_view raw : base::split_fields(raw_value, '_')) fields.push_back(percent_decode(raw));
    return fields;
}

}  // namespace vestra::tools::page
