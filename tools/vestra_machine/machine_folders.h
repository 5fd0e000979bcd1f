#pragma once
// Folders that the commands take: Windows paths of the machine ("C:\vestra"),
// never host paths taken relative to the caller.
#include <optional>
#include <string>
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::tools::machine_cli {

// The full Windows path of a folder on one of the machine's drives, as given; a
// relative, UNC or host path, or a drive the machine lacks, prints why on stderr
// and gives nullopt.
std::optional<std::string> machine_folder(platform::machine::Machine& machine, std::string_view text);

// Makes the folder and every missing folder above it.
void make_folders(platform::machine::Machine& machine, const std::string& windows_path);

// Puts the host file `from` (a build product) into the machine as `to`, whole and
// atomically; raises when the build has not made it.
void install_file(platform::machine::Machine& machine, const std::string& from, const std::string& to,
                  unsigned mode);

}  // namespace vestra::tools::machine_cli
