// The hosting Windows account: create, change its password, delete.
#include <optional>

#include "accounts/windows/hosting_account.h"

#include "accounts/windows/account_names.h"
#include "accounts/windows/account_work_lock.h"
#include "accounts/windows/creation_note.h"
#include "accounts/windows/hosting_mark.h"
#include "accounts/windows/local_account.h"
#include "accounts/windows/protected_accounts.h"
#include "accounts/windows/required.h"
#include "base/pending_error.h"
#include "platform/fs/paths.h"
#include "platform/winnt/directory.h"
#include "platform/winnt/errors.h"
#include "frame/bodies.h"

namespace vestra::accounts::windows {
namespace {

using base::Variant;
using platform::winnt::Computer;
using platform::winnt::Group;
using platform::winnt::User;
using frame::CallContext;

// Password never expires; written as the whole flag word.
constexpr int32_t kHostingAccountFlags = 0x10000;

// The result of every refused or failed call here: 0 as a 16-bit integer, against base::ok() on
// success.
const Variant kFailed{int16_t{0}};

// The account name, then kHostingMark, then the version. account_kind tests for exactly this
// prefix to tell hosting accounts from all others.
std::string full_name_text(const std::string& account) {
    return account + std::string(kHostingMark) + version_text();
}

}  // namespace

// Names are checked and protected accounts refused before the turn is taken. The texts are
// lambdas, so they are built only when put. create_local_account gives nullopt only when the bind
// or Create failed, and then 0 is returned; once the account exists the result is 1, even when a
// later step or joining the group fails.
Variant ftppas(CallContext& call, Variant& ftpuser, Variant& password, Variant& usergroup) {
    const auto name = account_name(ftpuser);
    const auto group_name = account_name(usergroup);
    if (!name || !group_name) return kFailed;
    auto& machine = call.machine();
    if (is_protected_account(machine, *name)) return kFailed;
    const AccountWorkLock turn(machine, *name);
    base::PendingError error;
    const AccountTexts texts{[&] { return full_name_text(*name); }, [&] { return creation_note(machine); }};
    auto computer = create_local_account(machine, ftpuser, base::to_text(password), texts, kHostingAccountFlags, error);
    if (!computer) return kFailed;
    std::optional<Group> group;
    error.attempt([&] { group = computer->get_group(*group_name); });
    // The member path comes from local_computer_path, the same path create_local_account bound the
    // computer with.
    error.attempt([&] { required(group).add(platform::winnt::local_computer_path(machine) + "/" + *name); });
    return base::ok();
}


// Protected accounts are refused before the turn is taken. The result is 0 only when the bind or
// the delete failed.
Variant ftppasdel(CallContext& call, Variant& ftpuser) {
    const auto name = account_name(ftpuser);
    if (!name) return kFailed;
    auto& machine = call.machine();
    if (is_protected_account(machine, *name)) return kFailed;
    const AccountWorkLock turn(machine, *name);
    base::PendingError error;
    std::optional<Computer> computer;
    error.attempt([&] { computer = Computer::bind(machine, platform::winnt::local_computer_path(machine)); });
    error.attempt([&] { required(computer).delete_user(*name); });
    return error.pending() ? kFailed : base::ok();
}

// A missing account or a failed bind gives 0 before any password is set. Once the user is found,
// the result is 1 even if the password or SetInfo is refused.
Variant ftppasedit(CallContext& call, Variant& ftpuser, Variant& password) {
    const auto name = account_name(ftpuser);
    if (!name) return kFailed;
    auto& machine = call.machine();
    // The administrator's and guest's passwords stay the server owner's to set.
    if (password_kept_elsewhere(machine, *name)) return kFailed;
    const AccountWorkLock turn(machine, *name);
    base::PendingError error;
    std::optional<Computer> computer;
    std::optional<User> user;
    error.attempt([&] { computer = Computer::bind(machine, platform::winnt::local_computer_path(machine)); });
    error.attempt([&] { user = required(computer).get_user(*name); });
    if (error.pending()) return kFailed;
    // A refused password is not reported.
    error.attempt([&] { user->set_password(base::to_text(password)); });
    error.attempt([&] { user->set_info(); });
    return base::ok();
}

// Hosting only when the full name starts with the name (letter case by same_name) followed
// directly by kHostingMark. For example, name "bob" with full name "BOB" + mark + version is
// hosting, while "bobby" + mark is not, because the rest after "bob" starts with "by".
AccountKind account_kind(platform::machine::Machine& machine, std::string_view name) {
    // Only the user_not_found error means missing; any other failure, including a failed bind or
    // read, is other.
    try {
        auto computer = Computer::bind(machine, platform::winnt::local_computer_path(machine));
        const std::string full_name = computer.get_user(name).full_name();
        const bool marked = full_name.size() >= name.size() &&
                            platform::fs::same_name(std::string_view(full_name).substr(0, name.size()), name) &&
                            std::string_view(full_name).substr(name.size()).starts_with(kHostingMark);
        return marked ? AccountKind::hosting : AccountKind::other;
    } catch (const base::Error& e) {
        // Unsure is never "hosting": nothing is deleted on a guess.
        return e.number() == platform::winnt::errors::user_not_found ? AccountKind::missing : AccountKind::other;
    }
}

VESTRA_BODY(ftppas);
VESTRA_BODY(ftppasdel);
VESTRA_BODY(ftppasedit);

}  // namespace vestra::accounts::windows
