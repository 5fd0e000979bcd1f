// hostresumption: puts back the web site of a hosting account whose site node
// has gone while its home folder is still on disk, under its old number.
#include <optional>

#include "accounts/windows/account_work_lock.h"
#include "accounts/windows/hosting_account.h"
#include "base/number.h"
#include "base/pending_error.h"
#include "platform/machine/system_calls.h"
#include "web/filters/filters.h"
#include "frame/bodies.h"
#include "web/domains/bindings.h"
#include "web/permissions/folder_permissions.h"
#include "web/sites/limits.h"
#include "web/sites/name_checks.h"
#include "web/sites/provisioning/folder_layout.h"
#include "web/sites/provisioning/site_account.h"
#include "web/sites/provisioning/site_parts.h"
#include "web/sites/restoration/live_account.h"
#include "web/sites/site_number.h"

namespace vestra::web::sites::restoration {
namespace {

using namespace provisioning;

// Returned without a result code when the IIS service cannot be bound, ifid is not a site number,
// or the site node already exists; nothing has been changed by then.
const Variant kNothingDone{int16_t{0}};
constexpr frame::ResultCode kIisFtpFailed{-520113, "re-creating the IIS FTP folder failed (servuftpnum 0)"};
constexpr frame::ResultCode kFtpStoreFailed{-500105, "re-creating the account in its FTP account store failed (servuftpnum 1-3)"};

constexpr const char* kDefaultDocuments = "index.htm,index.html,index.asp,index.aspx,index.php";

Variant hostresumption(CallContext& call, Variant& ifid, Variant& ftpid, Variant& ftpuser, Variant& password,
                       Variant& idip, Variant& webport, Variant& hostdomain, Variant& doc, Variant& iisnum,
                       Variant& maxnum, Variant& spacenum, Variant& path, Variant& iissapp, Variant& cpubfb,
                       Variant& cputime, Variant& cpucs, Variant& log, Variant& servuftpnum, Variant& servupath,
                       Variant& csnum, Variant& numid, Variant& sdomain, Variant& usergroup, Variant& quota) {
    // All names are checked before the account's turn is taken, so a bad name returns kBadName
    // without locking or touching the metabase.
    if (!site_account_passes(ftpuser) || !host_name_passes(hostdomain) ||
        !domains::binding_address_passes(idip, webport) || !site_allowed(call, ftpuser, path))
        return base::code(kBadName);
    auto& machine = call.machine();
    // Kept to the end of the call, so the account's turn is held through every step that deletes
    // and remakes the account and site.
    const accounts::windows::AccountWorkLock turn(machine, base::to_text(ftpuser));
    base::PendingError error;
    std::optional<metabase::Node> service;
    error.attempt([&] { service = metabase::bind(machine, "IIS://127.0.0.1/W3SVC"); });
    const auto number = site_number(ifid);
    if (error.pending() || !number) return kNothingDone;
    bool exists = true;
    // Binding the site's own path raises when its node is missing, and only then does the call go
    // on; an existing site is never overwritten.
    try {
        metabase::bind(machine, site_path(*number));
    } catch (const std::exception&) {
        exists = false;
    }
    if (exists) return kNothingDone;
    // The account of another site is never deleted and made anew: that site
    // would keep a password that no longer matches, and this one would point
    // at its owner's folders.
    bool live = true;
    // When the check raises, live stays true and the call returns kBadName, so an unread metabase
    // never lets the account be deleted.
    error.attempt([&] { live = another_site_runs_as(machine, *number, base::to_text(ftpuser)); });
    if (live) return base::code(kBadName);

    const std::string user = base::to_text(ftpuser);
    const std::string home = home_folder(path, ftpuser);
    const SiteAccount account{ftpuser, path, home, quota};
    Made made;
    // A failure here does not end the call; the clear calls that follow drop it.
    error.attempt([&] { remove_quota(call, account); });
    // An account that is not a hosting account is never deleted and made anew.
    const bool replace = account_kind(machine, user) != AccountKind::other;
    if (replace) {
        error.attempt([&] { accounts::windows::ftppasdel(call, ftpuser); });
        // A failed delete is dropped so that made.account reflects only whether ftppas returned 1.
        error.clear();
        error.attempt([&] {
            made.account = base::equals_number(accounts::windows::ftppas(call, ftpuser, password, usergroup), 1);
        });
    }
    // made.quota is true only when no quota existed before and one exists after; with a quota
    // already present it stays false even if make_quota succeeds.
    const bool quota_before = quota_present(call, account);
    error.attempt([&] { make_quota(call, account, spacenum); });
    made.quota = !quota_before && quota_present(call, account);

    // From here error collects only the site node steps and put_site_identity; the account and
    // quota outcomes are carried by made instead.
    error.clear();
    std::optional<metabase::Node> site;
    error.attempt([&] { site = service->create("IIsWebServer", *number); });
    // The one host header is the account, a dot and hostdomain: ftpuser "ann" with hostdomain
    // "example.com" gives "ann.example.com".
    put_site_identity(error, site, site_bindings(idip, webport, {user + "." + base::to_text(hostdomain)}), ftpuser,
                      password);
    error.attempt([&] {
        // doc is a reference, so an empty value is replaced with the default list in the caller's
        // Variant as well.
        if (base::to_text(doc).empty()) doc = Variant(kDefaultDocuments);
        site.value().put("DefaultDoc", base::to_text(doc));
    });
    put_log_folder(error, site, path, ftpuser);
    std::optional<std::string> pool;
    error.attempt([&] { pool = choose_pool(call, {iissapp, ftpuser, password, cpubfb, cputime, cpucs}); });
    // AppPoolID is put only when choose_pool gave a pool; otherwise the site gets no AppPoolID
    // from this call.
    if (pool) error.attempt([&] { site.value().put("AppPoolID", *pool); });
    error.attempt([&] { site.value().set_info(); });

    // A returned code ends the call with that code, before limits, logging or FTP are set up.
    if (const auto failed = save_root_and_grant(call, error, site, path, ftpuser, csnum, *number, made, account))
        return base::code(*failed);
    error.attempt([&] { iisnetwora(call, ifid, maxnum); });
    error.attempt([&] { iisnummax(call, ifid, iisnum); });
    error.attempt([&] { nested(call, "logyn", {ifid, log}); });

    const FtpKind kind = ftp_kind(servuftpnum);
    // Any FTP account of this kind under ftpid is removed first, so make_ftp_account starts
    // without an entry left from before.
    error.attempt([&] { remove_ftp_account(call, kind, ftpid, ftpuser, servupath, sdomain); });
    if (!make_ftp_account(call, kind, {ftpid, ftpuser, password, spacenum, path, servupath, numid, sdomain})) {
        // Only a failed FTP account undoes the work; every other failure held in error still lets
        // the call return ifid.
        site_undo(call, *number, made, account);
        return base::code(kind == FtpKind::iis ? kIisFtpFailed : kFtpStoreFailed);
    }
    error.attempt([&] { filters::create_site_filters_node(machine, ifid); });
    return ifid;
}

}  // namespace

VESTRA_BODY(hostresumption);
VESTRA_RESULTS(hostresumption, kBadName, kRootNotSaved, kRightsNotGranted, kIisFtpFailed, kFtpStoreFailed);

}  // namespace vestra::web::sites::restoration
