/*
 * Builds the target and limit arguments of the directory quota commands from caller values.
 */
#include "accounts/quota/dirquota_command.h"

#include "base/number.h"

namespace vestra::accounts::quota {

std::string quota_target(std::string_view path, std::string_view tph) {
    // For example, "D:\site" with "" gives "D:\site\.".
    return std::string(path) + (tph == "*" ? "\\*" : "\\.");
}

std::optional<std::string> limit_digits(const base::Variant& spnum) {
    const auto n = base::whole_number_of(spnum);
    if (!n || *n < 0) return std::nullopt;
    return std::to_string(*n);
}

}  // namespace vestra::accounts::quota
