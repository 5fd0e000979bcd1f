/*
 * Maps the component folder to a drive-letter Windows path. It takes the first machine drive whose
 * folder contains the component folder, after links are resolved on both sides. When no drive
 * matches, it raises an error.
 */
#include "frame/component_path.h"

#include <cctype>

#include "base/error.h"

namespace vestra::frame {
namespace stdfs = std::filesystem;

std::string component_windows_path(CallContext& call) {
    auto& machine = call.machine();
    std::error_code ec;
    const stdfs::path folder = stdfs::weakly_canonical(call.component_folder(), ec);
    for (char letter : machine.drives()) {
        if (ec) break;
        std::error_code drive_ec;
        const stdfs::path drive = stdfs::weakly_canonical(machine.drive_folder(letter), drive_ec);
        if (drive_ec) continue;
        const stdfs::path relative = folder.lexically_relative(drive);
        // An empty path, or one starting with "..", means the folder lies outside this drive.
        if (relative.empty() || *relative.begin() == "..") continue;
        std::string path(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
        path += ":";
        for (const auto& part : relative)
            if (part != ".") path += "\\" + part.string();
        // Example: drive c at /m/c with the folder /m/c/vestra gives "C:\vestra". A folder equal
        // to the drive folder gives relative ".", so "C:" becomes "C:\".
        return path.size() == 2 ? path + "\\" : path;
    }
    throw base::Error(base::errors::path_not_found,
                      "The component folder " + call.component_folder().string() +
                          " lies on none of the machine's drives; install the component there with "
                          "'vestra-machine component install C:\\vestra'");
}

}  // namespace vestra::frame
