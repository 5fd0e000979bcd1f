#pragma once
// Packing a folder tree of the machine into an archive.
#include <string>

#include "platform/machine/machine.h"

namespace vestra::programs::winrar {

// Packs the folder `folder` (Windows path) with all its subfolders into the
// archive `archive`, replacing an archive of that name. Entries are named below
// the folder's own name, or below the folder itself when `folder` ends with a
// separator. Links and special files are never followed nor packed, nor is the
// archive itself. Raises base::Error.
void pack(platform::machine::Machine& machine, const std::string& archive, const std::string& folder);

}  // namespace vestra::programs::winrar
