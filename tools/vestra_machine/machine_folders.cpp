#include "tools/vestra_machine/machine_folders.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include "base/error.h"
#include "platform/fs/files.h"
#include "platform/fs/host_file.h"
#include "platform/fs/paths.h"

namespace vestra::tools::machine_cli {

std::optional<std::string> machine_folder(platform::machine::Machine& machine, std::string_view text) {
    const auto parsed = platform::fs::parse_windows_path(text);
    if (!parsed) {
        std::cerr << "vestra-machine: not a full Windows path of the machine: '" << text
                  << "' (write it as C:\\vestra, quoted for the shell)\n";
        return std::nullopt;
    }
    const auto drives = machine.drives();
    if (std::find(drives.begin(), drives.end(), parsed->drive) == drives.end()) {
        std::cerr << "vestra-machine: the machine has no drive "
                  << static_cast<char>(std::toupper(static_cast<unsigned char>(parsed->drive))) << ":\n";
        return std::nullopt;
    }
    std::string path(1, static_cast<char>(std::toupper(static_cast<unsigned char>(parsed->drive))));
    path += ":";
    for (const std::string& name : parsed->names) path += "\\" + name;
    return parsed->names.empty() ? path + "\\" : path;
}

void make_folders(platform::machine::Machine& machine, const std::string& windows_path) {
    const auto parsed = platform::fs::parse_windows_path(windows_path);
    if (!parsed) throw base::Error(base::errors::path_not_found, "Path not found: " + windows_path);
    std::string path(1, parsed->drive);
    path += ":";
    for (const std::string& name : parsed->names) {
        path += "\\" + name;
        if (!platform::fs::folder_exists(machine, path)) platform::fs::create_folder(machine, path);
    }
}

void install_file(platform::machine::Machine& machine, const std::string& from, const std::string& to,
                  unsigned mode) {
    const auto bytes = platform::fs::read_host_file(from);
    if (!bytes) throw base::Error(base::errors::file_not_found, "not built: " + from);
    platform::fs::replace_file(machine, to, *bytes, mode);
}

}  // namespace vestra::tools::machine_cli
