#pragma once
// Folders that no operation may remove as a tree: drive roots, paths that are not
// full paths, windir and the component folder, and whatever lies in them or holds
// them. The component folder is compared after resolving links.
#include <filesystem>
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::platform::fs {

bool may_remove_tree(machine::Machine& machine, const std::filesystem::path& component_folder,
                     std::string_view windows_path);

}  // namespace vestra::platform::fs
