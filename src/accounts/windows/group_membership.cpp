// Putting a hosting account into a local group and taking it out.
#include <optional>

#include "accounts/windows/account_names.h"
#include "accounts/windows/account_work_lock.h"
#include "accounts/windows/protected_accounts.h"
#include "accounts/windows/required.h"
#include "base/pending_error.h"
#include "platform/machine/system_calls.h"
#include "platform/winnt/directory.h"
#include "frame/bodies.h"

namespace vestra::accounts::windows {
namespace {

using base::Variant;
using platform::winnt::Computer;
using platform::winnt::Group;
using frame::CallContext;

enum class Change { add, remove };

// Both names are checked, and a protected account is refused, before the account's turn is taken,
// so a refused call returns 0 without waiting. The turn is keyed by the account name, not the
// group name.
Variant change_membership(CallContext& call, const Variant& ftpuser, const Variant& usergroup, Change change) {
    const auto name = account_name(ftpuser);
    const auto group_name = account_name(usergroup);
    if (!name || !group_name) return Variant(int16_t{0});
    auto& machine = call.machine();
    // A built-in or service account is never re-grouped for a caller.
    if (is_protected_account(machine, *name)) return Variant(int16_t{0});
    const AccountWorkLock turn(machine, *name);
    base::PendingError error;
    std::string computer_path;
    std::optional<Computer> computer;
    std::optional<Group> group;
    error.attempt([&] {
        computer_path = "WinNT://" + platform::machine::get_computer_name(machine);
        computer = Computer::bind(machine, computer_path);
    });
    error.attempt([&] { group = required(computer).get_group(*group_name); });
    error.attempt([&] {
        const std::string member = computer_path + "/" + *name;
        // Add and remove use one member path, so they always address the same object.
        change == Change::add ? required(group).add(member) : required(group).remove(member);
    });
    // Any failed step, from reading the computer name to the membership change, leaves the error
    // pending and gives 0.
    return error.pending() ? Variant(int16_t{0}) : base::ok();
}

Variant addftpgrop(CallContext& call, Variant& ftpuser, Variant& usergroup) {
    return change_membership(call, ftpuser, usergroup, Change::add);
}

Variant delftpgrop(CallContext& call, Variant& ftpuser, Variant& usergroup) {
    return change_membership(call, ftpuser, usergroup, Change::remove);
}

}  // namespace

VESTRA_BODY(addftpgrop);
VESTRA_BODY(delftpgrop);

}  // namespace vestra::accounts::windows
