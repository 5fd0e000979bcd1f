#pragma once
// The kernel calls that report on the machine itself, each checking its fault
// rule (layer "system") first, so a test can make it fail as Windows would.
#include <string>
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::platform::machine {

// GetComputerNameA (operation "GetComputerName", target "").
std::string get_computer_name(Machine& machine);
// GetDiskFreeSpaceA (operation "GetDiskFreeSpace", target the root as given):
// the geometry of the drive of a root path "D:\"; raises when the root names no
// drive of the machine.
DriveGeometry get_disk_free_space(Machine& machine, std::string_view root);

}  // namespace vestra::platform::machine
