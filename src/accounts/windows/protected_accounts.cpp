#include "accounts/windows/protected_accounts.h"

#include <algorithm>

#include "platform/fs/paths.h"
#include "platform/services/service_table.h"
#include "platform/winnt/account_store.h"

namespace vestra::accounts::windows {
namespace {

using platform::fs::same_name;
using platform::machine::Machine;

bool starts_with_any_case(std::string_view text, std::string_view prefix) {
    return same_name(text.substr(0, prefix.size()), prefix);
}

// Whether a service starts as this local account (".\name" or "COMPUTER\name").
bool runs_a_service(Machine& machine, std::string_view name) {
    const std::string computer = machine.computer_name();
    for (const auto& service : platform::services::list_services(machine)) {
        const std::string_view start = service.start_name;
        const size_t slash = start.find('\\');
        if (slash == std::string_view::npos) continue;
        const std::string_view domain = start.substr(0, slash);
        if ((domain == "." || same_name(domain, computer)) && same_name(start.substr(slash + 1), name)) return true;
    }
    return false;
}

// The relative id of one of the machine's own accounts ("S-...-500" -> 500).
std::optional<int> own_rid(Machine& machine, const platform::winnt::Account& account) {
    const std::string own = platform::winnt::machine_sid(machine) + "-";
    if (!account.sid.starts_with(own)) return std::nullopt;
    try {
        return std::stoi(account.sid.substr(own.size()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

constexpr int kAdministratorRid = 500;
constexpr int kGuestRid = 501;

// In rising order of what is kept.
enum class Protection { none, owner_keeps_password, password_kept_elsewhere };

Protection protection_of_name(Machine& machine, std::string_view name) {
    if (starts_with_any_case(name, "IUSR_") || starts_with_any_case(name, "IWAM_") ||
        same_name(name, "SUPPORT_388945a0") || runs_a_service(machine, name))
        return Protection::password_kept_elsewhere;
    const auto account = platform::winnt::find_account(machine, name);
    if (!account) {
        const bool built_in_name = same_name(name, "Administrator") || same_name(name, "Guest");
        return built_in_name ? Protection::owner_keeps_password : Protection::none;
    }
    if (account->kind != platform::winnt::AccountKind::user) return Protection::password_kept_elsewhere;
    const auto rid = own_rid(machine, *account);
    if ((rid == kAdministratorRid || rid == kGuestRid) || same_name(name, "Administrator") || same_name(name, "Guest"))
        return Protection::owner_keeps_password;
    return platform::winnt::is_built_in(machine, *account) ? Protection::password_kept_elsewhere : Protection::none;
}

// The name as Windows reads it: without blanks around it and periods at its end.
std::string_view as_windows_reads(std::string_view name) {
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    name.remove_prefix(first);
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.remove_suffix(1);
    return name;
}

// A name counts as the account Windows reads it as ("Administrator." as
// Administrator), and as itself (an account of that very name made before).
Protection protection_of(Machine& machine, std::string_view name) {
    const Protection own = protection_of_name(machine, name);
    const std::string_view read = as_windows_reads(name);
    if (read == name || read.empty()) return own;
    return std::max(own, protection_of_name(machine, read));
}

}  // namespace

bool is_protected_account(Machine& machine, std::string_view name) {
    return protection_of(machine, name) != Protection::none;
}

bool password_kept_elsewhere(Machine& machine, std::string_view name) {
    return protection_of(machine, name) == Protection::password_kept_elsewhere;
}

}  // namespace vestra::accounts::windows
