#pragma once
// Windows paths on the emulated machine: "D:\www\a" lies in the machine's folder
// drives/d/www/a. Drive letters and names match without regard to case; "\" and
// "/" both separate. Relative, UNC and empty paths do not exist.
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::platform::fs {

// The folder that holds drive `letter` (any case).
std::filesystem::path drive_root(machine::Machine& machine, char letter);

// The host path of a Windows path, or nullopt when the path cannot exist on the
// machine (relative, UNC, empty, no drive, or ".." above the drive root). Each
// existing component is matched without regard to case; the rest is kept as given.
std::optional<std::filesystem::path> host_path(machine::Machine& machine, std::string_view windows_path);

}  // namespace vestra::platform::fs
