// ftpfoldercreat, ftpspacecreat, ftpresumption, delftpspace: an account's FTP
// space made, rebuilt and removed. Every step runs even when one before it
// failed; only the named tests decide the result.
#include "accounts/ftp_space/ftp_space.h"
#include "accounts/quota/quota_presence.h"
#include "accounts/windows/account_work_lock.h"
#include "accounts/windows/ftp_folders.h"
#include "accounts/windows/hosting_account.h"
#include "base/number.h"
#include "base/pending_error.h"
#include "frame/bodies.h"
#include "platform/fs/del_tree.h"
#include "platform/fs/files.h"
#include "platform/fs/protected_folders.h"
#include "platform/machine/system_calls.h"
#include "web/permissions/folder_permissions.h"
#include "web/sites/name_checks.h"

namespace vestra::accounts::ftp_space {
namespace {

constexpr frame::ResultCode kRightsNotSet{-500103, "granting the account its rights on its folder failed"};
constexpr frame::ResultCode kStoreAddFailed{-500105, "creating the account in its FTP account store failed"};
constexpr frame::ResultCode kStoreDeleteFailed{-300100, "deleting the account from its FTP account store failed"};

bool is_one(const Variant& v) { return base::equals_number(v, 1); }

bool is_hosting_account(CallContext& call, const Variant& ftpuser) {
    return windows::account_kind(call.machine(), base::to_text(ftpuser)) == windows::AccountKind::hosting;
}

// Only hosting accounts are deleted: a built-in or another account of the name
// stays whatever the caller asks.
void delete_hosting_account(CallContext& call, base::PendingError& error, Variant& ftpuser) {
    // Running inside attempt records a failure of the lookup or the deletion in `error` instead of
    // throwing, so the caller's later steps still run.
    error.attempt([&] {
        if (is_hosting_account(call, ftpuser)) windows::ftppasdel(call, ftpuser);
    });
}

// The home folder tree, never a protected folder.
void delete_home(CallContext& call, base::PendingError& error, const FtpSpace& space) {
    error.attempt([&] {
        // The protected-folder test sits inside the attempt: a folder it refuses is skipped
        // silently, and an error from it is recorded like one from del_tree.
        if (platform::fs::may_remove_tree(call.machine(), call.component_folder(), space.home))
            platform::fs::del_tree(call.machine(), space.home);
    });
}

// The account's rights entry on its home folder; true when it was written.
bool grant_rights(CallContext& call, base::PendingError& error, FtpSpace& space, Variant& csnum) {
    // granted stays false when get_computer_name or iisCacls raises, so an error reads the same as
    // a refused grant. The rights go on space.path, not on home.
    bool granted = false;
    error.attempt([&] {
        Variant computer(platform::machine::get_computer_name(call.machine()));
        granted = is_one(web::permissions::iisCacls(call, space.path, space.ftpuser, computer, csnum));
    });
    return granted;
}

bool quota_in_place(CallContext& call, const FtpSpace& space) {
    return quota::quota_in_place(call.machine(), space.quota, space.home, space.path, space.ftpuser);
}

// With no FTP login to make, the result is the quota step's own: what it gave,
// or the error it raised, which then reaches the caller.
Variant quota_step_result(const base::PendingError& step, const Variant& result) {
    // Rethrows the error recorded by the quota step so it reaches the caller; otherwise the step's
    // own result, base::ok() when set_quota never assigned one.
    if (step.error()) throw *step.error();
    return result;
}

}  // namespace

// 1 when it made the folder, 0 when it existed or the name is refused: the name
// becomes a folder name below `path`.
Variant ftpfoldercreat(CallContext& call, Variant& path, Variant& ftpuser) {
    // A refused name returns 0 before any file system call is made.
    if (!account_passes(ftpuser)) return Variant(int16_t{0});
    const FtpSpace space{.ftpuser = ftpuser, .path = path};
    base::PendingError error;
    bool exists = false;
    // If the existence test raises, exists stays false and creation is still attempted.
    error.attempt([&] { exists = platform::fs::folder_exists(call.machine(), space.home); });
    if (exists) return Variant(int16_t{0});
    error.attempt([&] { platform::fs::create_folder(call.machine(), space.home); });
    return base::ok();
}

Variant ftpspacecreat(CallContext& call, Variant& ftpid, Variant& ftpuser, Variant& password, Variant& path,
                      Variant& spacenum, Variant& servuftpnum, Variant& servupath, Variant& csnum, Variant& numid,
                      Variant& sdomain, Variant& usergroup, Variant& quota) {
    // Positional initialisation follows the member order ftpid, ftpuser, password, path, spacenum,
    // servupath, numid, sdomain, quota, and home then takes its default. Reordering the struct's
    // members would shift these arguments.
    FtpSpace space{ftpid, ftpuser, password, path, spacenum, servupath, numid, sdomain, quota};
    // Nothing is made or locked for a refused space; it answers kBadName straight away.
    if (!space_allowed(call, space)) return base::code(web::sites::kBadName);
    // The lock object lives until the function returns, so it spans every step below on every
    // return path.
    const windows::AccountWorkLock turn(call.machine(), base::to_text(ftpuser));
    const ServerKind kind = server_kind(servuftpnum);
    base::PendingError error;
    bool made_home = false;
    // made_home is true only when ftpfoldercreat answered 1, meaning this call created the folder;
    // a folder that already existed gives 0 and the undo leaves it.
    error.attempt([&] { made_home = is_one(ftpfoldercreat(call, path, ftpuser)); });
    const bool quota_before = quota_in_place(call, space);
    // The quota step records into its own PendingError so that, for a space with no FTP login,
    // quota_step_result can rethrow just that step's error; with an iis or store kind the error is
    // ignored.
    base::PendingError quota_step;
    Variant result = base::ok();
    quota_step.attempt([&] { result = set_quota(call, space); });
    // Comparing before and after decides ownership: a quota present before gives false even after
    // a successful set, so the undo never removes a quota this call did not add.
    const bool made_quota = !quota_before && quota_in_place(call, space);
    // The undo takes back only what this call made.
    const auto undo_folder_and_quota = [&] {
        if (made_home) delete_home(call, error, space);
        if (made_quota) error.attempt([&] { remove_quota(call, space); });
    };

    if (kind == ServerKind::iis) {
        // Any existing account, of whatever kind, makes account_before true, so made_account stays
        // false even when ftppas answers 1.
        const bool account_before = windows::account_kind(call.machine(), base::to_text(ftpuser)) !=
                                    windows::AccountKind::missing;
        bool made_account = false;
        error.attempt([&] {
            made_account = is_one(windows::ftppas(call, ftpuser, password, usergroup)) && !account_before;
        });
        error.attempt([&] { windows::ftpcreat(call, ftpid, ftpuser, path); });
        // For iis only the rights grant decides success; failures of ftppas or ftpcreat above are
        // recorded but do not change the result.
        if (grant_rights(call, error, space, csnum)) return base::ok();
        // The undo removes the login first, then the folder and quota this call made, and the
        // account last, and only if this call created it.
        error.attempt([&] { windows::ftpdel(call, ftpid, ftpuser); });
        undo_folder_and_quota();
        if (made_account) delete_hosting_account(call, error, ftpuser);
        return base::code(kRightsNotSet);
    }
    if (is_store(kind)) {
        // Only the store's answer of 1 counts; on failure the folder and quota this call made are
        // taken back.
        if (succeeded([&] { return store_add(call, kind, space); })) return base::ok();
        undo_folder_and_quota();
        return base::code(kStoreAddFailed);
    }
    // Reached only for server kind none, where no login is made.
    return quota_step_result(quota_step, result);
}

// Rebuilds the quota, the hosting account and the FTP login; no folder is made
// or deleted.
Variant ftpresumption(CallContext& call, Variant& ftpid, Variant& ftpuser, Variant& password, Variant& path,
                      Variant& spacenum, Variant& servuftpnum, Variant& servupath, Variant& csnum, Variant& numid,
                      Variant& sdomain, Variant& usergroup, Variant& quota) {
    FtpSpace space{ftpid, ftpuser, password, path, spacenum, servupath, numid, sdomain, quota};
    if (!space_allowed(call, space)) return base::code(web::sites::kBadName);
    const windows::AccountWorkLock turn(call.machine(), base::to_text(ftpuser));
    const ServerKind kind = server_kind(servuftpnum);
    base::PendingError error;
    // The quota is removed first so that set_quota below builds it again from the given values.
    error.attempt([&] { remove_quota(call, space); });
    const auto account = windows::account_kind(call.machine(), base::to_text(ftpuser));
    // A hosting account, or a missing one, is deleted and made again with the new password; an
    // account of kind other is left as it is.
    if (account != windows::AccountKind::other) {
        error.attempt([&] { windows::ftppasdel(call, ftpuser); });
        error.attempt([&] { windows::ftppas(call, ftpuser, password, usergroup); });
    }
    base::PendingError quota_step;
    Variant result = base::ok();
    quota_step.attempt([&] { result = set_quota(call, space); });

    if (kind == ServerKind::iis) {
        // The login is deleted before it is created so that it is rebuilt from scratch.
        error.attempt([&] { windows::ftpdel(call, ftpid, ftpuser); });
        error.attempt([&] { windows::ftpcreat(call, ftpid, ftpuser, path); });
        if (grant_rights(call, error, space, csnum)) return base::ok();
        // Unlike ftpspacecreat, the undo here does not check what this call made: it removes the
        // quota, the login and any hosting account of the name.
        error.attempt([&] { remove_quota(call, space); });
        error.attempt([&] { windows::ftpdel(call, ftpid, ftpuser); });
        delete_hosting_account(call, error, ftpuser);
        return base::code(kRightsNotSet);
    }
    if (is_store(kind)) {
        // The old store entry is deleted first; only the add's answer decides the result.
        error.attempt([&] { store_delete(call, kind, space); });
        if (succeeded([&] { return store_add(call, kind, space); })) return base::ok();
        error.attempt([&] { remove_quota(call, space); });
        delete_hosting_account(call, error, ftpuser);
        return base::code(kStoreAddFailed);
    }
    return quota_step_result(quota_step, result);
}

Variant delftpspace(CallContext& call, Variant& ftpid, Variant& ftpuser, Variant& path, Variant& servuftpnum,
                    Variant& servupath, Variant& delfilenum, Variant& sdomain, Variant& quota) {
    // spacenum is not needed for removal; home still comes from path and ftpuser.
    FtpSpace space{.ftpid = ftpid, .ftpuser = ftpuser, .path = path, .servupath = servupath, .sdomain = sdomain,
                   .quota = quota};
    const windows::AccountWorkLock turn(call.machine(), base::to_text(ftpuser));
    const ServerKind kind = server_kind(servuftpnum);
    base::PendingError error;
    // An error from deleting the iis login is recorded and does not stop the later steps.
    if (kind == ServerKind::iis) error.attempt([&] { windows::ftpdel(call, ftpid, ftpuser); });
    // A failed store deletion returns before the folder, quota or account is touched.
    if (is_store(kind) && !succeeded([&] { return store_delete(call, kind, space); }))
        return base::code(kStoreDeleteFailed);
    // Only one account's own folder below `path` is ever deleted.
    if (base::equals_number(delfilenum, 1) && account_passes(ftpuser)) delete_home(call, error, space);
    // The quota and the hosting account are removed whatever delfilenum says.
    error.attempt([&] { remove_quota(call, space); });
    delete_hosting_account(call, error, ftpuser);
    return base::ok();
}

VESTRA_BODY(ftpfoldercreat);
VESTRA_BODY(ftpspacecreat);
VESTRA_BODY(ftpresumption);
VESTRA_BODY(delftpspace);
// With quota 2 the directory quota step may answer its own code too.
VESTRA_RESULTS(ftpspacecreat, web::sites::kBadName, kRightsNotSet, kStoreAddFailed);
VESTRA_RESULTS(ftpresumption, web::sites::kBadName, kRightsNotSet, kStoreAddFailed);
VESTRA_RESULTS(delftpspace, kStoreDeleteFailed);

}  // namespace vestra::accounts::ftp_space
