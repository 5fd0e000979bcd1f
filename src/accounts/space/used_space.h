#pragma once
// Used space: a folder tree's files, each rounded up to whole clusters of its
// drive. Links count as nothing and are never followed. Failures raise.
#include <cstdint>
#include <string>

#include "base/variant.h"
#include "platform/machine/machine.h"

namespace vestra::accounts::space {

// The cluster size of the drive that holds `path`, as Drive_change_num gives
// it: 0 when the drive cannot be asked.
uint64_t cluster_size_of(platform::machine::Machine& machine, const std::string& path);

// spaceknumss: the used space of the folder and all its subfolders, in KB.
double used_space_kb(platform::machine::Machine& machine, const std::string& path);

// GetSubFolders: the used space of the folder's subfolders in bytes, found
// through WMI's subfolder association; Empty when the folder has no subfolder.
base::Variant subfolders_space(platform::machine::Machine& machine, const std::string& folder);

}  // namespace vestra::accounts::space
