// The IIS FTP folder of a hosting account: a virtual folder named after the
// account under the root of an IIS FTP site. The folder on disk is the callers'.
#include "accounts/windows/ftp_folders.h"

#include <optional>

#include "accounts/windows/account_names.h"
#include "accounts/windows/account_work_lock.h"
#include "accounts/windows/protected_accounts.h"
#include "accounts/windows/required.h"
#include "base/pending_error.h"
#include "platform/fs/protected_folders.h"
#include "platform/metabase/metabase.h"
#include "frame/bodies.h"

namespace vestra::accounts::windows {
namespace {

using base::Variant;
using platform::metabase::Node;
using frame::CallContext;

const Variant kFailed{int16_t{0}};

std::string ftp_root_path(const std::string& site) { return "IIS://127.0.0.1/MSFTPSVC/" + site + "/ROOT"; }

// No FTP folder for a built-in or service account, nor one that opens a
// protected folder (windir, the component folder, a drive root) to FTP.
bool may_open(CallContext& call, const Variant& path, const std::string& name) {
    auto& machine = call.machine();
    if (is_protected_account(machine, name)) return false;
    try {
        return platform::fs::may_remove_tree(machine, call.component_folder(), base::to_text(path) + "\\" + name);
    } catch (const base::Error&) {
        return false;
    }
}

}  // namespace

Variant ftpcreat(CallContext& call, Variant& ftpid, Variant& ftpuser, Variant& path) {
    const auto site = site_number(ftpid);
    const auto name = account_name(ftpuser);
    if (!site || !name) return kFailed;
    if (!may_open(call, path, *name)) return kFailed;
    auto& machine = call.machine();
    const AccountWorkLock turn(machine, *name);
    base::PendingError error;
    std::optional<Node> root;
    std::optional<Node> folder;
    error.attempt([&] { root = platform::metabase::bind(machine, ftp_root_path(*site)); });
    error.attempt([&] { folder = required(root).create("IIsFtpVirtualDir", *name); });
    if (error.pending()) return kFailed;
    // Joined as given: a path ending in "\" gives a doubled backslash.
    error.attempt([&] { folder->put("path", base::to_text(path) + "\\" + *name); });
    error.attempt([&] { folder->put("AccessRead", true); });
    error.attempt([&] { folder->put("AccessWrite", true); });
    error.attempt([&] { folder->set_info(); });
    return base::ok();
}

Variant ftpdel(CallContext& call, Variant& ftpid, Variant& ftpuser) {
    const auto site = site_number(ftpid);
    const auto name = account_name(ftpuser);
    if (!site || !name) return kFailed;
    const AccountWorkLock turn(call.machine(), *name);
    base::PendingError error;
    std::optional<Node> root;
    error.attempt([&] { root = platform::metabase::bind(call.machine(), ftp_root_path(*site)); });
    error.attempt([&] { required(root).remove("IISFTPVirtualDir", *name); });
    return error.pending() ? kFailed : base::ok();
}

VESTRA_BODY(ftpcreat);
VESTRA_BODY(ftpdel);

}  // namespace vestra::accounts::windows
