#pragma once
// Unpacking an archive of the machine into a folder.
#include <string>

#include "platform/machine/machine.h"

namespace vestra::programs::winrar {

struct UnpackReport {
    int refused = 0;  // entries left out: unsafe names, links, devices
    int failed = 0;   // entries that could not be written (damaged, a name clash ...)
};

// Unpacks every entry of the archive `archive` (any format libarchive reads)
// below the folder `destination` (made when missing), overwriting files of the
// same name. Entries whose names would leave the destination or name a device,
// and links and special files, are refused and counted; an entry that cannot be
// written is passed over and counted, and the rest unpacked. Writes count
// against the directory quotas: the first write that would exceed one raises
// "Disk full" and ends the unpacking. Raises base::Error.
UnpackReport unpack(platform::machine::Machine& machine, const std::string& archive, const std::string& destination);

}  // namespace vestra::programs::winrar
