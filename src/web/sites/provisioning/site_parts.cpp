#include "web/sites/provisioning/site_parts.h"

#include "accounts/ftp_stores/store_methods.h"
#include "accounts/quota/account_quotas.h"
#include "accounts/quota/quota_presence.h"
#include "accounts/windows/ftp_folders.h"
#include "accounts/windows/hosting_account.h"
#include "platform/fs/del_tree.h"
#include "base/number.h"
#include "platform/fs/paths.h"
#include "platform/fs/protected_folders.h"
#include "platform/machine/system_calls.h"
#include "web/domains/bindings.h"
#include "web/permissions/folder_permissions.h"

namespace vestra::web::sites::provisioning {
namespace {

namespace ftp_stores = accounts::ftp_stores;

bool is_directory_quota(const Variant& quota) { return base::equals_number(quota, 2); }

bool is_one(const Variant& v) { return base::equals_number(v, 1); }

}  // namespace

Variant nested(CallContext& call, std::string_view operation, std::vector<Variant> args) {
    return call.nested(operation, args);
}

bool quota_present(CallContext& call, const SiteAccount& account) {
    return accounts::quota::quota_in_place(call.machine(), account.quota, account.home, account.path, account.ftpuser);
}

void make_quota(CallContext& call, const SiteAccount& account, Variant& spacenum) {
    if (is_directory_quota(account.quota))
        nested(call, "addquota", {Variant(account.home), spacenum, Variant(std::string())});
    else {
        Variant ftpuser = account.ftpuser, path = account.path;
        accounts::quota::disknum(call, ftpuser, path, spacenum);
    }
}

void remove_quota(CallContext& call, const SiteAccount& account) {
    if (is_directory_quota(account.quota))
        nested(call, "delquota", {Variant(account.home), Variant(std::string())});
    else {
        Variant ftpuser = account.ftpuser, path = account.path;
        accounts::quota::disknumdel(call, ftpuser, path);
    }
}

FtpKind ftp_kind(const Variant& servuftpnum) {
    for (auto [number, kind] : {std::pair{0, FtpKind::iis}, std::pair{1, FtpKind::ini_store},
                                std::pair{2, FtpKind::archive_store}, std::pair{3, FtpKind::account_ini_store}})
        if (base::equals_number(servuftpnum, number)) return kind;
    return FtpKind::none;
}

bool make_ftp_account(CallContext& call, FtpKind kind, const FtpAccount& ftp) {
    try {
        switch (kind) {
            case FtpKind::iis:
                return is_one(accounts::windows::ftpcreat(call, ftp.ftpid, ftp.ftpuser, ftp.path));
            case FtpKind::ini_store:
                return is_one(ftp_stores::ksservu(call, ftp.ftpuser, ftp.password, ftp.spacenum, ftp.path, ftp.servupath));
            case FtpKind::archive_store:
                return is_one(ftp_stores::kstwoservu(call, ftp.ftpuser, ftp.password, ftp.spacenum, ftp.path,
                                                     ftp.servupath, ftp.numid, ftp.sdomain));
            case FtpKind::account_ini_store:
                return is_one(ftp_stores::genekstwoservu(call, ftp.ftpuser, ftp.password, ftp.spacenum, ftp.path,
                                                         ftp.servupath, ftp.sdomain));
            case FtpKind::none:
                return true;
        }
    } catch (const std::exception&) {
    }
    return false;
}

void remove_ftp_account(CallContext& call, FtpKind kind, Variant& ftpid, Variant& account, Variant& servupath,
                        Variant& sdomain) {
    switch (kind) {
        case FtpKind::iis: accounts::windows::ftpdel(call, ftpid, account); break;
        case FtpKind::ini_store: ftp_stores::delservu(call, account, servupath); break;
        case FtpKind::archive_store: ftp_stores::deltwoservu(call, account, servupath, sdomain); break;
        case FtpKind::account_ini_store: ftp_stores::genedeltwoservu(call, account, servupath, sdomain); break;
        case FtpKind::none: break;
    }
}

int dedicated_pool_kind(const Variant& iissapp) {
    std::string text;
    try {
        text = base::to_text(iissapp);
    } catch (const base::Error&) {
        return 0;
    }
    return text.size() == 1 && text[0] >= '1' && text[0] <= '4' ? text[0] - '0' : 0;
}

std::optional<std::string> choose_pool(CallContext& call, const PoolChoice& choice) {
    const std::string name = base::to_text(choice.iissapp);
    if (name.empty()) return std::nullopt;
    const int kind = dedicated_pool_kind(choice.iissapp);
    if (kind == 0) return name;
    // Kind 4 runs the pool under the site account; 1 to 3 under a built-in identity.
    const bool own_identity = kind == 4;
    base::PendingError error;
    error.attempt([&] {
        nested(call, "creatiisapp",
               {choice.ftpuser, choice.cpubfb, choice.cputime, choice.cpucs, Variant(int32_t{kind}),
                own_identity ? choice.ftpuser : Variant(std::string()),
                own_identity ? choice.password : Variant(std::string())});
    });
    return base::to_text(choice.ftpuser);
}

metabase::List site_bindings(const Variant& idip, const Variant& webport, const std::vector<std::string>& hosts) {
    metabase::List list;
    for (const std::string& host : hosts) list.push_back(domains::make_binding(idip, webport, host));
    return list;
}

void put_site_identity(base::PendingError& error, std::optional<metabase::Node>& site, const metabase::List& bindings,
                       const Variant& ftpuser, const Variant& password) {
    error.attempt([&] { site.value().put("ServerBindings", bindings); });
    error.attempt([&] { site.value().put("ServerComment", base::to_text(ftpuser) + "网站"); });
    error.attempt([&] { site.value().put("AnonymousUserName", base::to_text(ftpuser)); });
    error.attempt([&] { site.value().put("AnonymousUserPass", base::to_text(password)); });
    error.attempt([&] { site.value().put("KeyType", "IIsWebServer"); });
    error.attempt([&] { site.value().put("EnableDefaultDoc", true); });
}

void put_log_folder(base::PendingError& error, std::optional<metabase::Node>& site, const Variant& path,
                    const Variant& ftpuser) {
    error.attempt([&] {
        site.value().put("LogFileDirectory", base::to_text(path) + "\\" + base::to_text(ftpuser) + "\\logfiles");
    });
}

void make_root(base::PendingError& error, std::optional<metabase::Node>& site, std::optional<metabase::Node>& root,
               const Variant& path, const Variant& ftpuser) {
    error.attempt([&] { root = site.value().create("IIsWebVirtualDir", "ROOT"); });
    error.attempt([&] { root.value().put("Path", base::to_text(path) + "\\" + base::to_text(ftpuser) + "\\web"); });
    error.attempt([&] { root.value().put("AccessRead", true); });
    error.attempt([&] { root.value().put("AppFriendlyName", "默认应用程序"); });
    error.attempt([&] { root.value().app_create(true); });
    error.attempt([&] { root.value().put("AccessScript", true); });
}

void account_undo(CallContext& call, const Made& made, const SiteAccount& account) {
    base::PendingError error;
    // The quota first: a directory quota is removed while its folder still exists.
    if (made.quota) error.attempt([&] { remove_quota(call, account); });
    // The home folder comes from the caller's path, which may name a protected folder.
    if (made.home && platform::fs::may_remove_tree(call.machine(), call.component_folder(), account.home))
        error.attempt([&] { platform::fs::del_tree(call.machine(), account.home); });
    Variant ftpuser = account.ftpuser;
    if (made.account) error.attempt([&] { accounts::windows::ftppasdel(call, ftpuser); });
}

void site_undo(CallContext& call, const std::string& number, const Made& made, const SiteAccount& account) {
    base::PendingError error;
    error.attempt([&] { metabase::bind(call.machine(), "IIS://127.0.0.1/w3svc").remove("IIsWebServer", number); });
    account_undo(call, made, account);
}

std::optional<int32_t> save_root_and_grant(CallContext& call, base::PendingError& error,
                                           std::optional<metabase::Node>& site, Variant& path, Variant& ftpuser,
                                           Variant& csnum, const std::string& number, const Made& made,
                                           const SiteAccount& account) {
    std::optional<metabase::Node> root;
    make_root(error, site, root, path, ftpuser);
    error.clear();
    error.attempt([&] { root.value().set_info(); });
    if (error.pending()) {
        account_undo(call, made, account);
        return kRootNotSaved;
    }
    Variant granted;
    error.attempt([&] {
        Variant computer(platform::machine::get_computer_name(call.machine()));
        granted = permissions::iisCacls(call, path, ftpuser, computer, csnum);
    });
    if (!base::equals_number(granted, 1)) {
        site_undo(call, number, made, account);
        return kRightsNotGranted;
    }
    return std::nullopt;
}

}  // namespace vestra::web::sites::provisioning
