// editftppass, editftpspace, setspace, ftpusespace: an account's FTP password,
// its space limit (by account or by site) and the space it uses.
#include "accounts/ftp_space/ftp_space.h"
#include "accounts/space/used_space.h"
#include "accounts/windows/hosting_account.h"
#include "base/number.h"
#include "base/pending_error.h"
#include "frame/bodies.h"
#include "platform/fs/files.h"
#include "platform/fs/listing.h"
#include "platform/fs/paths.h"
#include "web/sites/lookups.h"
#include "web/sites/site_turn.h"

namespace vestra::accounts::ftp_space {
namespace {

constexpr frame::ResultCode kNoSite{-801100, "the site is missing"};
constexpr frame::ResultCode kStoreChangeFailed{-801101, "changing the account in its FTP account store failed"};
constexpr frame::ResultCode kFolderMissing{-300100, "the FTP account's folder is missing"};
constexpr std::string_view kWebFolder = "\\web";

Variant store_result(const Variant& result) { return base::equals_number(result, 1) ? base::ok() : base::code(kStoreChangeFailed); }

// The site's home folder: its root without a final "\web" (any case); nullopt
// when the root does not end so.
std::optional<std::string> home_of_root(const std::string& root) {
    if (root.size() <= kWebFolder.size()) return std::nullopt;
    const std::string_view end = std::string_view(root).substr(root.size() - kWebFolder.size());
    if (end[0] != '\\' || !platform::fs::same_name(end.substr(1), kWebFolder.substr(1))) return std::nullopt;
    return root.substr(0, root.size() - kWebFolder.size());
}

}  // namespace

// No error is caught: one that a step raises reaches the caller.
Variant editftppass(CallContext& call, Variant& ftpuser, Variant& password, Variant& servuftpnum, Variant& servupath,
                    Variant& sdomain) {
    FtpSpace space{.ftpuser = ftpuser, .password = password, .servupath = servupath, .sdomain = sdomain};
    const ServerKind kind = server_kind(servuftpnum);
    if (kind == ServerKind::iis) {
        // Only a hosting account gets a new password, never a built-in one.
        if (windows::account_kind(call.machine(), base::to_text(ftpuser)) == windows::AccountKind::hosting)
            windows::ftppasedit(call, ftpuser, password);
        return base::ok();
    }
    if (is_store(kind)) return store_result(store_set_password(call, kind, space));
    return base::ok();
}

// No error is caught: one that a step raises reaches the caller.
Variant editftpspace(CallContext& call, Variant& ftpuser, Variant& path, Variant& spacenum, Variant& servuftpnum,
                     Variant& servupath, Variant& sdomain, Variant& quota) {
    if (!account_passes(ftpuser)) return base::code(kStoreChangeFailed);
    FtpSpace space{.ftpuser = ftpuser, .path = path, .spacenum = spacenum, .servupath = servupath, .sdomain = sdomain,
                   .quota = quota};
    change_quota(call, space);
    const ServerKind kind = server_kind(servuftpnum);
    if (is_store(kind)) return store_result(store_set_space(call, kind, space));
    return base::ok();
}

Variant setspace(CallContext& call, Variant& ifid, Variant& spacenum, Variant& servuftpnum, Variant& servupath,
                 Variant& sdomain, Variant& quota) {
    base::PendingError error;
    // The site's account under its turn: a number that changed hands meanwhile
    // is no site of this call's.
    const web::sites::SiteTurn turn(call, ifid);
    std::string account, root;
    if (turn.account()) error.attempt([&] { account = base::to_text(*turn.account()); });
    error.attempt([&] { root = base::to_text(web::sites::userpath(call, ifid)); });
    const auto home = home_of_root(root);
    if (account == "0" || account.empty() || !home) return base::code(kNoSite);
    if (!account_passes(Variant(account))) return base::code(kStoreChangeFailed);

    // The volume quota's path is the home folder: its drive is all it needs.
    FtpSpace space{.ftpuser = Variant(account), .path = Variant(*home), .spacenum = spacenum,
                   .servupath = servupath, .sdomain = sdomain, .quota = quota, .home = *home};
    const ServerKind kind = server_kind(servuftpnum);
    if (is_store(kind) && !succeeded([&] { return store_set_space(call, kind, space); }))
        return base::code(kStoreChangeFailed);
    error.attempt([&] { change_quota(call, space); });
    return base::ok();
}

Variant ftpusespace(CallContext& call, Variant& path, Variant& ftpuser, Variant& spcls) {
    base::PendingError error;
    std::string name, folder;
    error.attempt([&] {
        name = base::to_text(ftpuser);
        folder = base::to_text(path);
    });
    // A name that is not one folder name would let "..\.." measure another folder.
    if (!name.empty()) {
        if (!account_passes(ftpuser)) return base::code(kFolderMissing);
        folder += "\\" + name;
    }
    bool exists = false;
    error.attempt([&] { exists = platform::fs::folder_exists(call.machine(), folder); });
    if (!exists) return base::code(kFolderMissing);
    // A folder that cannot be measured gives no figure: 1 would read as 1 KB.
    Variant result = base::code(kFolderMissing);
    if (base::equals_number(spcls, 1)) {
        error.attempt([&] {
            const auto usage = platform::fs::folder_usage(call.machine(), folder, 0, true);
            result = Variant(static_cast<double>(usage.bytes) / 1024);
        });
    } else {
        error.attempt([&] { result = Variant(space::used_space_kb(call.machine(), folder)); });
    }
    return result;
}

VESTRA_BODY(editftppass);
VESTRA_BODY(editftpspace);
VESTRA_BODY(setspace);
VESTRA_BODY(ftpusespace);
VESTRA_RESULTS(editftppass, kStoreChangeFailed);
VESTRA_RESULTS(editftpspace, kStoreChangeFailed);
VESTRA_RESULTS(setspace, kNoSite, kStoreChangeFailed);
VESTRA_RESULTS(ftpusespace, kFolderMissing);

}  // namespace vestra::accounts::ftp_space
