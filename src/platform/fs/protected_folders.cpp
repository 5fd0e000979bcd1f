/*
 * Decides whether a Windows folder may be removed as a tree, in two stages. The text is parsed and
 * compared name by name with the machine's windir setting: a drive root, text that does not parse,
 * windir itself and anything inside or above it are refused. Only then is the host path mapped and
 * compared with the component folder, after weakly_canonical has resolved links on both sides, and
 * containment in either direction refuses.
 */
#include "platform/fs/protected_folders.h"

#include <algorithm>
#include <string>

#include "platform/fs/paths.h"

namespace vestra::platform::fs {
namespace {

// Whether the names of `inner` begin with all the names of `outer`.
bool starts_with(const WindowsPath& inner, const WindowsPath& outer) {
    // The drives must be equal and every name of `outer` must match the leading names of `inner`
    // by same_name, so a path starts with itself.
    return inner.drive == outer.drive && inner.names.size() >= outer.names.size() &&
           std::equal(outer.names.begin(), outer.names.end(), inner.names.begin(), same_name);
}

bool host_within(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    // Compares whole components, so "/m/ab" does not lie within "/m/a", while a path always lies
    // within itself.
    return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first == outer.end();
}

}  // namespace

bool may_remove_tree(machine::Machine& machine, const std::filesystem::path& component_folder,
                     std::string_view windows_path) {
    const std::string folder(windows_path);
    const auto target = parse_windows_path(folder);
    // No names left means a drive root, such as "D:\", which is never removable.
    if (!target || target->names.empty()) return false;
    // When windir itself cannot be parsed, every removal is refused rather than checked against
    // nothing.
    if (const auto windir = parse_windows_path(machine.setting("windir"));
        !windir || starts_with(*target, *windir) || starts_with(*windir, *target))
        return false;
    const auto host = host_path(machine, folder);
    if (!host) return false;
    std::error_code host_error, component_error;
    // weakly_canonical resolves links along the part that exists, so a link leading into the
    // component folder compares as its target.
    const auto resolved = std::filesystem::weakly_canonical(*host, host_error);
    const auto component = std::filesystem::weakly_canonical(component_folder, component_error);
    if (host_error || component_error) return false;
    // Both directions count: removing a folder that holds the component folder is refused just
    // like removing one inside it.
    return !host_within(resolved, component) && !host_within(component, resolved);
}

}  // namespace vestra::platform::fs
