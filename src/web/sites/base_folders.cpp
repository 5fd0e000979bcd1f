// creatsitepath and delsitepath: one folder by its full path.
#include <algorithm>
#include <filesystem>

#include "platform/fs/del_tree.h"
#include "base/pending_error.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "frame/bodies.h"

namespace vestra::web::sites {
namespace {

namespace fs = platform::fs;
using base::Variant;
using frame::CallContext;

// Whether the names of `inner` begin with all the names of `outer`.
bool starts_with(const fs::WindowsPath& inner, const fs::WindowsPath& outer) {
    return inner.drive == outer.drive && inner.names.size() >= outer.names.size() &&
           std::equal(outer.names.begin(), outer.names.end(), inner.names.begin(), fs::same_name);
}

bool host_within(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first == outer.end();
}

// The folders delsitepath never removes: a drive root, a path that is not a full
// path, windir and the component folder, what lies in them and what holds them.
bool removable(CallContext& call, const std::string& folder) {
    auto& machine = call.machine();
    const auto target = fs::parse_windows_path(folder);
    if (!target || target->names.empty()) return false;
    if (const auto windir = fs::parse_windows_path(machine.setting("windir"));
        !windir || starts_with(*target, *windir) || starts_with(*windir, *target))
        return false;
    const auto host = fs::host_path(machine, folder);
    if (!host) return false;
    std::error_code host_error, component_error;
    const auto resolved = std::filesystem::weakly_canonical(*host, host_error);
    const auto component = std::filesystem::weakly_canonical(call.component_folder(), component_error);
    if (host_error || component_error) return false;
    return !host_within(resolved, component) && !host_within(component, resolved);
}

Variant creatsitepath(CallContext& call, Variant& path) {
    base::PendingError error;
    error.attempt([&] {
        const std::string folder = base::to_text(path);
        if (!fs::folder_exists(call.machine(), folder)) fs::create_folder(call.machine(), folder);
    });
    return base::ok();
}

// Always 1, whatever was removed (or refused).
Variant delsitepath(CallContext& call, Variant& path) {
    base::PendingError error;
    error.attempt([&] {
        const std::string folder = base::to_text(path);
        if (removable(call, folder)) platform::fs::del_tree(call.machine(), folder);
    });
    return base::ok();
}

}  // namespace

VESTRA_BODY(creatsitepath);
VESTRA_BODY(delsitepath);

}  // namespace vestra::web::sites
