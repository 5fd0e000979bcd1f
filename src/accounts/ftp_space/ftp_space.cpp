/*
 * Maps a servuftpnum value to a server kind and runs the name, protected-account and
 * protected-folder checks. It also sends quota and store steps to the right method by kind.
 * Operations check an FtpSpace with space_allowed first, then pick its kind with server_kind and
 * pass the same FtpSpace to the quota and store functions. succeeded turns one store call into a
 * pass or fail. The functions keep no state of their own; everything goes through the CallContext
 * and the FtpSpace passed in.
 */
#include "accounts/ftp_space/ftp_space.h"

#include "accounts/ftp_stores/store_methods.h"
#include "accounts/quota/account_quotas.h"
#include "accounts/windows/protected_accounts.h"
#include "base/number.h"
#include "platform/fs/protected_folders.h"
#include "web/sites/name_checks.h"

namespace vestra::accounts::ftp_space {
namespace stores = ftp_stores;

ServerKind server_kind(const Variant& servuftpnum) {
    // Numbers 0 to 3 map in order, so a servuftpnum of 2 gives archive_store; any value equal to
    // none of them falls through to none.
    for (auto [number, kind] : {std::pair{0, ServerKind::iis}, std::pair{1, ServerKind::ini_store},
                                std::pair{2, ServerKind::archive_store}, std::pair{3, ServerKind::account_ini_store}})
        if (base::equals_number(servuftpnum, number)) return kind;
    return ServerKind::none;
}

bool account_passes(const Variant& ftpuser) {
    // The checks short-circuit: the name is converted to text for the empty test only after
    // account_name_passes accepts it.
    return web::sites::account_name_passes(ftpuser) && !base::to_text(ftpuser).empty();
}

bool space_allowed(CallContext& call, const FtpSpace& space) {
    // The checks run in order and stop at the first failure, so a refused name never reaches the
    // account or folder lookups. The folder check reads space.home, which is fixed from path and
    // ftpuser when the FtpSpace is initialised; setting ftpuser later leaves home unchanged.
    return account_passes(space.ftpuser) &&
           !windows::is_protected_account(call.machine(), base::to_text(space.ftpuser)) &&
           platform::fs::may_remove_tree(call.machine(), call.component_folder(), space.home);
}

namespace {

// Only a quota value equal to 2 selects the directory quota; every other value, an empty one
// included, takes the volume quota path.
bool directory_quota(const FtpSpace& space) { return base::equals_number(space.quota, 2); }

// The argument vector is taken by value and handed to the nested public operation under the given
// name.
Variant nested(CallContext& call, std::string_view operation, std::vector<Variant> args) {
    return call.nested(operation, args);
}

}  // namespace

Variant set_quota(CallContext& call, FtpSpace& space) {
    // The directory quota is keyed by the home folder and ends with an empty third argument. The
    // volume quota uses ftpuser and the base path instead, not home.
    if (directory_quota(space)) return nested(call, "addquota", {Variant(space.home), space.spacenum, Variant("")});
    return quota::disknum(call, space.ftpuser, space.path, space.spacenum);
}

Variant remove_quota(CallContext& call, FtpSpace& space) {
    if (directory_quota(space)) return nested(call, "delquota", {Variant(space.home), Variant("")});
    return quota::disknumdel(call, space.ftpuser, space.path);
}

Variant change_quota(CallContext& call, FtpSpace& space) {
    if (directory_quota(space)) return nested(call, "editquota", {Variant(space.home), space.spacenum, Variant("")});
    return quota::disknumedit(call, space.ftpuser, space.path, space.spacenum);
}

// Each store needs different arguments: the archive store also gets numid and sdomain, and the
// account-ini store gets sdomain. iis and none touch no store and give base::ok().
Variant store_add(CallContext& call, ServerKind kind, FtpSpace& s) {
    switch (kind) {
        case ServerKind::ini_store: return stores::ksservu(call, s.ftpuser, s.password, s.spacenum, s.path, s.servupath);
        case ServerKind::archive_store:
            return stores::kstwoservu(call, s.ftpuser, s.password, s.spacenum, s.path, s.servupath, s.numid, s.sdomain);
        case ServerKind::account_ini_store:
            return stores::genekstwoservu(call, s.ftpuser, s.password, s.spacenum, s.path, s.servupath, s.sdomain);
        default: return base::ok();
    }
}

// The same kind dispatch as store_add; deleting needs only the name, the store path and, for kinds
// 2 and 3, sdomain.
Variant store_delete(CallContext& call, ServerKind kind, FtpSpace& s) {
    switch (kind) {
        case ServerKind::ini_store: return stores::delservu(call, s.ftpuser, s.servupath);
        case ServerKind::archive_store: return stores::deltwoservu(call, s.ftpuser, s.servupath, s.sdomain);
        case ServerKind::account_ini_store: return stores::genedeltwoservu(call, s.ftpuser, s.servupath, s.sdomain);
        default: return base::ok();
    }
}

Variant store_set_password(CallContext& call, ServerKind kind, FtpSpace& s) {
    switch (kind) {
        case ServerKind::ini_store: return stores::editservpass(call, s.ftpuser, s.password, s.servupath);
        case ServerKind::archive_store: return stores::edittwoservpass(call, s.ftpuser, s.password, s.servupath, s.sdomain);
        case ServerKind::account_ini_store:
            return stores::geneedittwoservpass(call, s.ftpuser, s.password, s.servupath, s.sdomain);
        default: return base::ok();
    }
}

Variant store_set_space(CallContext& call, ServerKind kind, FtpSpace& s) {
    switch (kind) {
        case ServerKind::ini_store: return stores::editservspnum(call, s.ftpuser, s.spacenum, s.servupath);
        case ServerKind::archive_store: return stores::edittwoservspnum(call, s.ftpuser, s.spacenum, s.servupath, s.sdomain);
        case ServerKind::account_ini_store:
            return stores::geneedittwoservspnum(call, s.ftpuser, s.spacenum, s.servupath, s.sdomain);
        default: return base::ok();
    }
}

// A result counts only when it equals the number 1. A std::exception becomes false, but a throw of
// any other type still propagates.
bool succeeded(const std::function<Variant()>& step) {
    try {
        return base::equals_number(step(), 1);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace vestra::accounts::ftp_space
