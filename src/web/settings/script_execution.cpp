// execauth: whether IIS runs scripts in a site or one of its folders. A folder
// must exist on disk below the site root before its node is made.
#include <optional>

#include "base/number.h"
#include "frame/bodies.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "web/settings_node/settings_node.h"
#include "web/sites/lookups.h"
#include "web/sites/site_number.h"

namespace vestra::web::settings {
namespace {

using base::Variant;
using frame::CallContext;
using platform::metabase::bind;
using platform::metabase::Node;

// kNodeFailed is returned both when the site number is bad or its ROOT cannot be bound, and when
// making or saving a folder node fails.
constexpr frame::ResultCode kNodeFailed{-701350, "the root node is missing, or making or saving the folder node failed"};
constexpr frame::ResultCode kFolderMissing{-601100, "the folder below the site root is missing on disk"};
constexpr frame::ResultCode kBadNumber{-981350, "num is neither 0 nor 1"};

// 0 forbids scripts, 1 allows them; nullopt for any other number.
std::optional<bool> script_access(const Variant& num) {
    if (base::equals_number(num, 0)) return false;
    if (base::equals_number(num, 1)) return true;
    return std::nullopt;
}

// For an empty dirname the site's ROOT node takes the setting. A bad ifid and a failed bind both
// give kNodeFailed, and both are checked before num.
Variant on_root(CallContext& call, const Variant& ifid, const Variant& num) {
    const auto site = sites::site_number(ifid);
    base::PendingError error;
    Node root;
    if (!site || !error.attempt([&] { root = bind(call.machine(), settings_node::root_path(*site)); }))
        return base::code(kNodeFailed);
    const auto access = script_access(num);
    if (!access) return base::code(kBadNumber);
    error.attempt([&] { root.put("AccessScript", *access); });
    // Put and save failures stay pending, and the result is still ok.
    error.attempt([&] { root.set_info(); });
    return base::ok();
}

// The folder on disk, resolved, must lie below the site root; a missing site's
// root reads "0" and names no folder.
bool folder_on_disk(CallContext& call, Variant& ifid, const std::string& dirname) {
    base::PendingError error;
    bool exists = false;
    // Any failure in reading the root or checking the disk leaves exists false, which execauth
    // reports as kFolderMissing.
    error.attempt([&] {
        const std::string root = base::to_text(sites::userpath(call, ifid));
        const std::string folder = root + "\\" + dirname;
        // The && short-circuits, so the disk is only checked for a folder that resolves within the
        // root.
        exists = platform::fs::resolves_within(root, folder) && platform::fs::folder_exists(call.machine(), folder);
    });
    return exists;
}

// A new folder node is saved only with its execution setting.
Variant on_new_folder(CallContext& call, const std::string& site, const std::string& dirname, const Variant& num) {
    base::PendingError error;
    Node root;
    if (!error.attempt([&] { root = bind(call.machine(), settings_node::root_path(site)); }))
        return base::code(kNodeFailed);
    Node folder;
    // The node is made, named and made an application before num is checked; a failure in any of
    // these steps gives kNodeFailed.
    error.attempt([&] { folder = root.create("IIsWebVirtualDir", dirname); });
    error.attempt([&] { folder.put("AppFriendlyName", dirname); });
    error.attempt([&] { folder.app_create(true); });
    if (error.pending()) return base::code(kNodeFailed);
    const auto access = script_access(num);
    if (!access) return base::code(kBadNumber);
    error.attempt([&] { folder.put("AccessScript", *access); });
    error.attempt([&] { folder.set_info(); });
    return base::ok();
}

// num is checked first, so a bad one changes nothing. Otherwise the existing node is named and
// made an application again on every call, then saved.
Variant on_folder(Node& folder, const std::string& dirname, const Variant& num) {
    const auto access = script_access(num);
    if (!access) return base::code(kBadNumber);
    base::PendingError error;
    error.attempt([&] { folder.put("AccessScript", *access); });
    error.attempt([&] { folder.put("AppFriendlyName", dirname); });
    error.attempt([&] { folder.app_create(true); });
    error.attempt([&] { folder.set_info(); });
    return error.pending() ? base::code(kNodeFailed) : base::ok();
}

Variant execauth(CallContext& call, Variant& ifid, Variant& dirname, Variant& num) {
    const std::string folder_name = base::to_text(dirname);
    if (folder_name.empty()) return on_root(call, ifid, num);
    const auto site = sites::site_number(ifid);
    // The folder must exist on disk below the root even when its node already exists; for example,
    // dirname "img" needs the folder root\img.
    if (!site || !folder_on_disk(call, ifid, folder_name)) return base::code(kFolderMissing);
    Node folder;
    base::PendingError error;
    // A failed bind is taken to mean the node does not exist yet, so on_new_folder creates it
    // under ROOT.
    if (!error.attempt([&] { folder = bind(call.machine(), settings_node::folder_path(*site, folder_name)); }))
        return on_new_folder(call, *site, folder_name, num);
    return on_folder(folder, folder_name, num);
}

}  // namespace

VESTRA_BODY(execauth);
// These are the results execauth may return besides ok.
VESTRA_RESULTS(execauth, kNodeFailed, kFolderMissing, kBadNumber);

}  // namespace vestra::web::settings
