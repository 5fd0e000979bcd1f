// deletesite and edituserpass: a whole hosting account, found by its site number.
#include <functional>
#include <optional>

#include "accounts/ftp_stores/store_methods.h"
#include "accounts/windows/hosting_account.h"
#include "platform/fs/del_tree.h"
#include "base/number.h"
#include "base/pending_error.h"
#include "platform/fs/paths.h"
#include "platform/fs/protected_folders.h"
#include "platform/metabase/metabase.h"
#include "web/domains/folder_domains.h"
#include "frame/bodies.h"
#include "web/sites/lookups.h"
#include "web/sites/provisioning/site_account.h"
#include "web/sites/provisioning/site_parts.h"
#include "web/sites/site_number.h"
#include "web/sites/site_turn.h"

namespace vestra::web::sites::removal {
namespace {

namespace metabase = platform::metabase;
using base::Variant;
using frame::CallContext;
using namespace provisioning;

constexpr frame::ResultCode kDeleteMissing{-600100, "the site does not exist"};
constexpr frame::ResultCode kPasswordMissing{-800101, "the site does not exist"};
constexpr frame::ResultCode kStoreRefused{-800100, "the FTP account store refused the change"};

constexpr std::string_view kWebFolder = "\\web";

// The home folder of a site root made by createsite (home + "\web"); nullopt for
// any other root.
std::optional<std::string> home_of(const std::string& root) {
    if (root.size() <= kWebFolder.size()) return std::nullopt;
    const std::string_view tail = std::string_view(root).substr(root.size() - kWebFolder.size());
    if (!platform::fs::same_name(tail, kWebFolder)) return std::nullopt;
    return root.substr(0, root.size() - kWebFolder.size());
}

// Only a home folder at least two levels below its drive's root is removed (never
// a base folder next to the drive root), and never a protected folder: a site
// root can be any folder, the component folder's "web" among them.
bool removable(CallContext& call, const std::string& home) {
    const auto parsed = platform::fs::parse_windows_path(home);
    return parsed && parsed->names.size() >= 2 &&
           platform::fs::may_remove_tree(call.machine(), call.component_folder(), home);
}

Variant deletesite(CallContext& call, Variant& ifid, Variant& ftpid, Variant& iissapp, Variant& servuftpnum,
                   Variant& servupath, Variant& delfilenum, Variant& sdomain, Variant& quota) {
    // A site deleted meanwhile, or deleted and taken by a new site, is not this
    // call's to remove.
    const SiteTurn turn(call, ifid);
    if (!turn.account()) return base::code(kDeleteMissing);
    Variant account = *turn.account();
    auto& machine = call.machine();
    base::PendingError error;
    std::string root;
    error.attempt([&] { root = base::to_text(userpath(call, ifid)); });
    const auto number = site_number(ifid);
    // Before the site node goes: a new site may take the number at once. The map
    // names sites by their number's text, which "012" is not.
    error.attempt([&] {
        Variant site(number.value());
        domains::delfoldealldomain(call, site);
    });
    error.attempt([&] { metabase::bind(machine, "IIS://127.0.0.1/W3SVC").remove("IIsWebServer", number.value()); });
    error.attempt([&] { remove_ftp_account(call, ftp_kind(servuftpnum), ftpid, account, servupath, sdomain); });

    const auto home = home_of(root);
    error.attempt([&] {
        const std::string place = home.value_or(std::string());
        const Variant root_folder(root);
        const SiteAccount site_account{account, root_folder, place, quota};
        // A directory quota lies on the home folder; without one there is none to name.
        if (base::equals_number(quota, 2) && !home) return;
        remove_quota(call, site_account);
    });
    // After the quota: a directory quota is removed while its folder still exists.
    if (home && base::equals_number(delfilenum, 1) && removable(call, *home))
        error.attempt([&] { platform::fs::del_tree(machine, *home); });
    error.attempt([&] {
        if (account_kind(machine, base::to_text(account)) == AccountKind::hosting)
            accounts::windows::ftppasdel(call, account);
    });
    if (dedicated_pool_kind(iissapp) != 0) error.attempt([&] { nested(call, "deliisapp", {account}); });
    return base::ok();
}

Variant edituserpass(CallContext& call, Variant& ifid, Variant& password, Variant& iissapp, Variant& servuftpnum,
                     Variant& servupath, Variant& sdomain) {
    auto& machine = call.machine();
    const auto number = site_number(ifid);
    if (!number) return base::code(kPasswordMissing);
    // The site's account under its turn: a number that changed hands meanwhile
    // is not this call's site.
    const SiteTurn turn(call, ifid);
    if (!turn.account()) return base::code(kPasswordMissing);
    base::PendingError error;
    std::optional<metabase::Node> site;
    error.attempt([&] { site = metabase::bind(machine, "IIS://127.0.0.1/W3SVC").get_object("IIsWebServer", *number); });
    if (error.pending()) return base::code(kPasswordMissing);
    error.attempt([&] { site->put("AnonymousUserPass", base::to_text(password)); });
    error.attempt([&] { site->set_info(); });

    error.clear();
    Variant account = *turn.account();
    // Built-in and other accounts never get a new password through a site.
    error.attempt([&] {
        if (account_kind(machine, base::to_text(account)) == AccountKind::hosting)
            accounts::windows::ftppasedit(call, account, password);
    });
    namespace ftp_stores = accounts::ftp_stores;
    std::function<Variant()> change;
    switch (ftp_kind(servuftpnum)) {
        case FtpKind::ini_store:
            change = [&] { return ftp_stores::editservpass(call, account, password, servupath); };
            break;
        case FtpKind::archive_store:
            change = [&] { return ftp_stores::edittwoservpass(call, account, password, servupath, sdomain); };
            break;
        case FtpKind::account_ini_store:
            change = [&] { return ftp_stores::geneedittwoservpass(call, account, password, servupath, sdomain); };
            break;
        case FtpKind::iis:
        case FtpKind::none: break;
    }
    if (change) {
        bool changed = false;
        error.attempt([&] { changed = base::equals_number(change(), 1); });
        if (!changed) return base::code(kStoreRefused);
    }
    if (dedicated_pool_kind(iissapp) == 4) {
        const Variant none{std::string()};
        error.attempt([&] { nested(call, "editiisapp", {account, none, none, none, Variant(int32_t{4}), account, password}); });
    }
    return base::ok();
}

}  // namespace

VESTRA_BODY(deletesite);
VESTRA_BODY(edituserpass);
VESTRA_RESULTS(deletesite, kDeleteMissing);
VESTRA_RESULTS(edituserpass, kPasswordMissing, kStoreRefused);

}  // namespace vestra::web::sites::removal
