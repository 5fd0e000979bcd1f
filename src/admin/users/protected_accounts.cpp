/*
 * Decides which local accounts must not be touched: names starting with IUSR_ or IWAM_, built-in
 * accounts, and accounts that some service runs as.
 */
#include "admin/users/protected_accounts.h"

#include "platform/fs/paths.h"
#include "platform/services/service_table.h"
#include "platform/winnt/account_store.h"

namespace vestra::admin::users {
namespace {

using platform::fs::same_name;

bool starts_with_any_case(std::string_view text, std::string_view prefix) {
    // Only the first prefix.size() characters are compared; a shorter text is compared whole.
    return same_name(text.substr(0, prefix.size()), prefix);
}

// Whether a service starts as this local account (".\name" or "COMPUTER\name").
bool runs_a_service(platform::machine::Machine& machine, std::string_view name) {
    const std::string computer = machine.computer_name();
    for (const auto& service : platform::services::list_services(machine)) {
        const std::string_view start = service.start_name;
        const size_t slash = start.find('\\');
        // Start names without "\", such as "LocalSystem", are skipped.
        if (slash == std::string_view::npos) continue;
        const std::string_view domain = start.substr(0, slash);
        if ((domain == "." || same_name(domain, computer)) && same_name(start.substr(slash + 1), name)) return true;
    }
    return false;
}

}  // namespace

bool is_protected_account(platform::machine::Machine& machine, std::string_view name) {
    if (starts_with_any_case(name, "IUSR_") || starts_with_any_case(name, "IWAM_")) return true;
    const auto account = platform::winnt::find_account(machine, name);
    // Past the prefix check an account must be found, and one that is not is unprotected. The
    // service check uses the stored account name rather than the given one.
    if (!account) return false;
    return platform::winnt::is_built_in(machine, *account) || runs_a_service(machine, account->name);
}

}  // namespace vestra::admin::users
