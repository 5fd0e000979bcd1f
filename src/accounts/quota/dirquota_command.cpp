#include "accounts/quota/dirquota_command.h"

#include "base/number.h"

namespace vestra::accounts::quota {

std::string quota_target(std::string_view path, std::string_view tph) {
    return std::string(path) + (tph == "*" ? "\\*" : "\\.");
}

std::string quoted_argument(std::string_view text) {
    // Backslashes are literal except before a quote: double those, and those
    // before the closing quote.
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, '\\');
    return out + "\"";
}

std::optional<std::string> limit_digits(const base::Variant& spnum) {
    const auto n = base::whole_number_of(spnum);
    if (!n || *n < 0) return std::nullopt;
    return std::to_string(*n);
}

}  // namespace vestra::accounts::quota
