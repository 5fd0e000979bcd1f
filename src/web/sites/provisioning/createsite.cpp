// createsite: one call turns a new hosting account into a working web site, or
// undoes what it made and gives a result code.
#include <optional>

#include "accounts/windows/account_work_lock.h"
#include "accounts/windows/hosting_account.h"
#include "base/number.h"
#include "base/pending_error.h"
#include "platform/fs/files.h"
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
#include "web/sites/site_number.h"

namespace vestra::web::sites::provisioning {
namespace {

constexpr frame::ResultCode kNoService{-500100, "the web service node cannot be bound"};
constexpr frame::ResultCode kSiteNotCreated{-500101, "creating the site node failed"};
constexpr frame::ResultCode kIisFtpFailed{-500104, "creating the IIS FTP folder failed (servuftpnum 0)"};
constexpr frame::ResultCode kFtpStoreFailed{-500105, "creating the account in its FTP account store failed (servuftpnum 1-3)"};

constexpr uint64_t kLargestSiteNumber = 4294967295;

// The first number from `from` up whose node does not bind, one bind per number;
// nullopt past the largest site number.
std::optional<std::string> first_unbound_number(platform::machine::Machine& machine, uint64_t from) {
    for (uint64_t n = from; n <= kLargestSiteNumber; ++n) {
        const std::string number = std::to_string(n);
        try {
            metabase::bind(machine, site_path(number));
        } catch (const std::exception&) {
            return number;
        }
    }
    return std::nullopt;
}

// The first number from `from` up that no node below the web service has, found
// by number in the metabase's index: neither a bind nor a name read per taken
// number. When the children cannot be read, each number is bound in turn.
std::optional<std::string> first_free_number(platform::machine::Machine& machine, metabase::Node& service,
                                             const std::string& from) {
    std::optional<uint64_t> free;
    try {
        free = service.first_free_number(std::stoull(from), kLargestSiteNumber);
    } catch (const std::exception&) {
        return first_unbound_number(machine, std::stoull(from));
    }
    if (!free) return std::nullopt;
    return std::to_string(*free);
}

Variant number_variant(const std::string& number) {
    const int64_t n = std::stoll(number);
    return n <= INT32_MAX ? Variant(static_cast<int32_t>(n)) : Variant(static_cast<double>(n));
}

Variant createsite(CallContext& call, Variant& ifid, Variant& ftpid, Variant& ftpuser, Variant& password, Variant& idip,
                   Variant& webport, Variant& domain, Variant& hostdomain, Variant& doc, Variant& iisnum,
                   Variant& maxnum, Variant& spacenum, Variant& path, Variant& iissapp, Variant& cpubfb,
                   Variant& cputime, Variant& cpucs, Variant& log, Variant& servuftpnum, Variant& servupath,
                   Variant& csnum, Variant& numid, Variant& sdomain, Variant& usergroup, Variant& quota,
                   Variant& webpage) {
    if (!host_name_passes(domain) || !site_account_passes(ftpuser) || !host_name_passes(hostdomain) ||
        !domains::binding_address_passes(idip, webport) || !site_allowed(call, ftpuser, path))
        return base::code(kBadName);
    auto& machine = call.machine();
    const accounts::windows::AccountWorkLock turn(machine, base::to_text(ftpuser));
    base::PendingError error;
    std::optional<metabase::Node> service;
    error.attempt([&] { service = metabase::bind(machine, "IIS://127.0.0.1/W3SVC"); });
    if (error.pending()) return base::code(kNoService);

    // A wanted number that is no site number gives no search to run.
    const auto wanted = site_number(ifid);
    const auto number = wanted ? first_free_number(machine, *service, *wanted) : std::nullopt;
    if (!number) return base::code(kSiteNotCreated);
    ifid = number_variant(*number);

    const std::string user = base::to_text(ftpuser);
    const std::string home = home_folder(path, ftpuser);
    const SiteAccount account{ftpuser, path, home, quota};
    Made made;
    bool home_before = true;
    error.attempt([&] { home_before = platform::fs::folder_exists(machine, home); });
    foldercreat(call, ifid, path, ftpuser, webpage);
    error.attempt([&] { made.home = !home_before && platform::fs::folder_exists(machine, home); });

    const bool account_before = account_kind(machine, user) != AccountKind::missing;
    error.attempt([&] {
        made.account =
            base::equals_number(accounts::windows::ftppas(call, ftpuser, password, usergroup), 1) && !account_before;
    });

    const bool quota_before = quota_present(call, account);
    error.attempt([&] { make_quota(call, account, spacenum); });
    made.quota = !quota_before && quota_present(call, account);

    error.clear();
    std::optional<metabase::Node> site;
    error.attempt([&] { site = service->create("IIsWebServer", *number); });
    if (error.pending()) {
        account_undo(call, made, account);
        return base::code(kSiteNotCreated);
    }
    std::vector<std::string> hosts{user + "." + base::to_text(hostdomain)};
    const std::string extra = base::to_text(domain);
    if (!extra.empty()) hosts.insert(hosts.end(), {extra, "www." + extra});
    put_site_identity(error, site, site_bindings(idip, webport, hosts), ftpuser, password);
    put_log_folder(error, site, path, ftpuser);
    std::optional<std::string> pool;
    error.attempt([&] { pool = choose_pool(call, {iissapp, ftpuser, password, cpubfb, cputime, cpucs}); });
    if (pool) error.attempt([&] { site->put("AppPoolID", *pool); });
    error.attempt([&] { site->set_info(); });

    if (const auto failed = save_root_and_grant(call, error, site, path, ftpuser, csnum, *number, made, account))
        return base::code(*failed);
    if (!base::equals_number(iisnum, 0)) error.attempt([&] { iisnummax(call, ifid, iisnum); });
    if (!base::equals_number(maxnum, 0)) error.attempt([&] { iisnetwora(call, ifid, maxnum); });
    error.attempt([&] { nested(call, "logyn", {ifid, log}); });

    const FtpKind kind = ftp_kind(servuftpnum);
    if (!make_ftp_account(call, kind, {ftpid, ftpuser, password, spacenum, path, servupath, numid, sdomain})) {
        site_undo(call, *number, made, account);
        return base::code(kind == FtpKind::iis ? kIisFtpFailed : kFtpStoreFailed);
    }
    error.attempt([&] { nested(call, "setdoc", {ifid, Variant(std::string()), doc}); });
    error.attempt([&] { filters::create_site_filters_node(machine, ifid); });
    error.attempt([&] { nested(call, "asphpath", {ifid, Variant(std::string()), Variant(int16_t{1})}); });
    return ifid;
}

}  // namespace

VESTRA_BODY(createsite);
VESTRA_RESULTS(createsite, kBadName, kNoService, kSiteNotCreated, kRootNotSaved, kRightsNotGranted, kIisFtpFailed,
               kFtpStoreFailed);

}  // namespace vestra::web::sites::provisioning
