// Local Windows accounts for the panel: create one into a group, delete one,
// set its password, disable or enable a site's account.
#include <optional>

#include "accounts/windows/account_names.h"
#include "accounts/windows/account_work_lock.h"
#include "accounts/windows/hosting_account.h"
#include "accounts/windows/protected_accounts.h"
#include "accounts/windows/required.h"
#include "base/number.h"
#include "base/pending_error.h"
#include "frame/bodies.h"
#include "platform/winnt/directory.h"
#include "web/sites/site_turn.h"

namespace vestra::admin::users {
namespace {

using accounts::windows::AccountWorkLock;
using accounts::windows::is_protected_account;
using base::Variant;
using frame::CallContext;
using platform::winnt::Computer;
using platform::winnt::User;

// Whole flag words: password never expires; and that with a normal account,
// disabled, with a logon script.
constexpr int32_t kEnabledFlags = 65536;
constexpr int32_t kDisabledFlags = 66051;
constexpr frame::ResultCode kNoAccount{-156555, "no account name is given or the account cannot be found"};

const Variant kFailed{int16_t{0}};

bool is_blank(const Variant& value) {
    try {
        return base::to_text(value).empty();
    } catch (const base::Error&) {
        return false;
    }
}

Variant adduser(CallContext& call, Variant& username, Variant& password, Variant& group, Variant& namefull,
                Variant& note) {
    const auto name = accounts::windows::account_name(username);
    if (!name) return kFailed;
    auto& machine = call.machine();
    const AccountWorkLock turn(machine, *name);
    base::PendingError error;
    std::optional<Computer> computer;
    std::optional<User> user;
    error.attempt([&] { computer = Computer::bind(machine, platform::winnt::local_computer_path(machine)); });
    error.attempt([&] { user = accounts::windows::required(computer).create_user(*name); });
    if (error.pending()) return kFailed;
    // An account that cannot be saved is most often one that exists already:
    // the group join below would then take in that account.
    error.attempt([&] { user->set_info(); });
    if (error.pending()) return kFailed;
    error.attempt([&] { user->set_password(base::to_text(password)); });
    error.attempt([&] {
        if (!is_blank(namefull)) user->put_full_name(base::to_text(namefull));
    });
    error.attempt([&] {
        if (!is_blank(note)) user->put_description(base::to_text(note));
    });
    error.attempt([&] { user->put_user_flags(kEnabledFlags); });
    error.attempt([&] { user->set_info(); });
    error.attempt([&] { computer->get_group(base::to_text(group)).add(user->path()); });
    return base::ok();
}

Variant deluser(CallContext& call, Variant& username) {
    const auto name = accounts::windows::account_name(username);
    if (name && is_protected_account(call.machine(), *name)) return kFailed;
    accounts::windows::ftppasdel(call, username);
    return base::ok();
}

// IIS and the services keep the passwords of their accounts too: one set here
// alone would break them.
Variant edituserpassword(CallContext& call, Variant& username, Variant& password) {
    const auto name = accounts::windows::account_name(username);
    auto& machine = call.machine();
    if (!name || accounts::windows::password_kept_elsewhere(machine, *name)) return kFailed;
    const AccountWorkLock turn(machine, *name);
    base::PendingError error;
    std::optional<User> user;
    error.attempt([&] {
        user = Computer::bind(machine, platform::winnt::local_computer_path(machine)).get_user(*name);
    });
    error.attempt([&] { accounts::windows::required(user).set_password(base::to_text(password)); });
    if (error.pending()) return kFailed;
    error.attempt([&] { user->set_info(); });
    return base::ok();
}

Variant stopsiteuser(CallContext& call, Variant& ifid, Variant& ftpuser, Variant& Snum) {
    // A site's account is read again under its turn: a site number that changed
    // hands meanwhile names no account of this call's.
    std::optional<web::sites::SiteTurn> site;
    Variant chosen;
    if (!is_blank(ifid)) {
        site.emplace(call, ifid);
        if (!site->account()) return base::code(kNoAccount);
        chosen = *site->account();
    } else if (!is_blank(ftpuser)) {
        chosen = ftpuser;
    } else {
        return base::code(kNoAccount);
    }
    const auto name = accounts::windows::account_name(chosen);
    auto& machine = call.machine();
    if (!name || is_protected_account(machine, *name)) return base::code(kNoAccount);
    const AccountWorkLock turn(machine, *name);
    base::PendingError error;
    std::optional<User> user;
    error.attempt([&] {
        user = Computer::bind(machine, platform::winnt::local_computer_path(machine)).get_user(*name);
    });
    if (error.pending()) return base::code(kNoAccount);
    error.attempt([&] { user->put_user_flags(base::equals_number(Snum, 1) ? kDisabledFlags : kEnabledFlags); });
    error.attempt([&] { user->set_info(); });
    return base::ok();
}

}  // namespace

VESTRA_BODY(adduser);
VESTRA_BODY(deluser);
VESTRA_BODY(edituserpassword);
VESTRA_BODY(stopsiteuser);
VESTRA_RESULTS(stopsiteuser, kNoAccount);

}  // namespace vestra::admin::users
