#pragma once
// What createsite and hostresumption both make, by the caller's choices, and
// take away again: quota, FTP account, application pool, the site and root
// nodes, and the two undo sequences.
#include <optional>
#include <string>
#include <vector>

#include "base/pending_error.h"
#include "platform/metabase/metabase.h"
#include "frame/call_context.h"
#include "frame/result_codes.h"

namespace vestra::web::sites::provisioning {

using base::Variant;
using frame::CallContext;
namespace metabase = platform::metabase;

// A public operation called from a body, with this call's frame arguments.
Variant nested(CallContext& call, std::string_view operation, std::vector<Variant> args);

// The site account with its home folder (path\ftpuser) and its quota kind: 2 a
// directory quota on the home folder, any other value the account's volume
// quota on the drive of `path`.
struct SiteAccount {
    const Variant& ftpuser;
    const Variant& path;
    const std::string& home;
    const Variant& quota;
};
// Whether that quota is in place now (false when that cannot be read).
bool quota_present(CallContext& call, const SiteAccount& account);
void make_quota(CallContext& call, const SiteAccount& account, Variant& spacenum);
void remove_quota(CallContext& call, const SiteAccount& account);

// Server kind of the FTP account.
enum class FtpKind { iis, ini_store, archive_store, account_ini_store, none };
FtpKind ftp_kind(const Variant& servuftpnum);

struct FtpAccount {
    Variant& ftpid;
    Variant& ftpuser;
    Variant& password;
    Variant& spacenum;
    Variant& path;
    Variant& servupath;
    Variant& numid;
    Variant& sdomain;
};
// Makes the FTP account of that kind; true when its writer gave 1 (a writer that
// raises did not). Kind none makes nothing and gives true.
bool make_ftp_account(CallContext& call, FtpKind kind, const FtpAccount& ftp);
// Removes the FTP account of that kind; its result is not looked at.
void remove_ftp_account(CallContext& call, FtpKind kind, Variant& ftpid, Variant& account, Variant& servupath,
                        Variant& sdomain);

// The dedicated-pool kind 1 to 4 that `iissapp` names, or 0 (none, or a shared pool).
int dedicated_pool_kind(const Variant& iissapp);

struct PoolChoice {
    Variant& iissapp;
    Variant& ftpuser;
    Variant& password;
    Variant& cpubfb;
    Variant& cputime;
    Variant& cpucs;
};
// Makes a dedicated pool for kinds 1 to 4 (its result is not looked at) and
// gives the AppPoolID to put; nullopt for an empty choice.
std::optional<std::string> choose_pool(CallContext& call, const PoolChoice& choice);

// idip:port:host for each host name.
metabase::List site_bindings(const Variant& idip, const Variant& webport, const std::vector<std::string>& hosts);

// ServerBindings, ServerComment, AnonymousUserName, AnonymousUserPass, KeyType,
// EnableDefaultDoc, in this order; each failure passed over.
void put_site_identity(base::PendingError& error, std::optional<metabase::Node>& site, const metabase::List& bindings,
                       const Variant& ftpuser, const Variant& password);
// LogFileDirectory: path\ftpuser\logfiles.
void put_log_folder(base::PendingError& error, std::optional<metabase::Node>& site, const Variant& path,
                    const Variant& ftpuser);
// The ROOT application with its path (path\ftpuser\web) and access flags; not saved.
void make_root(base::PendingError& error, std::optional<metabase::Node>& site, std::optional<metabase::Node>& root,
               const Variant& path, const Variant& ftpuser);

// What this call made, so that an undo takes away nothing else.
struct Made {
    bool home = false;
    bool quota = false;
    bool account = false;
};
// Account undo: the quota, the home folder and the Windows account, each only
// when this call made it.
void account_undo(CallContext& call, const Made& made, const SiteAccount& account);
// Site undo: deletes the site node `number` (with everything below it), then the
// account undo.
void site_undo(CallContext& call, const std::string& number, const Made& made, const SiteAccount& account);

inline constexpr frame::ResultCode kRootNotSaved{-500102, "saving the root node failed (the site node stays)"};
inline constexpr frame::ResultCode kRightsNotGranted{-500103, "granting the account its rights on the home folder failed"};

// The site's ROOT application saved, then the account's rights (csnum) on the
// home folder. On failure runs the matching undo (account undo when the root
// was not saved, site undo when no rights were granted) and gives the result code.
std::optional<int32_t> save_root_and_grant(CallContext& call, base::PendingError& error,
                                           std::optional<metabase::Node>& site, Variant& path, Variant& ftpuser,
                                           Variant& csnum, const std::string& number, const Made& made,
                                           const SiteAccount& account);

}  // namespace vestra::web::sites::provisioning
