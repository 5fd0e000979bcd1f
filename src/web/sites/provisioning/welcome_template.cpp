/*
 * Checks template names and copies a template folder tree from the host file system into a machine
 * folder. Subfolders are copied by recursion and each regular file is written with replace_file,
 * under names joined with a backslash.
 */
#include "web/sites/provisioning/welcome_template.h"

#include "base/error.h"
#include "platform/fs/files.h"
#include "platform/fs/host_file.h"

namespace vestra::web::sites::provisioning {
namespace stdfs = std::filesystem;

bool template_name_passes(std::string_view webpage) {
    // "a/b" and "C:x" fail on the character search, while "." and ".." hold none of the three
    // characters and fail only by the explicit comparisons.
    return !webpage.empty() && webpage != "." && webpage != ".." && webpage.find_first_of("\\/:") == std::string_view::npos;
}

void copy_template(platform::machine::Machine& machine, const stdfs::path& from, const std::string& to) {
    if (!platform::fs::folder_exists(machine, to)) platform::fs::create_folder(machine, to);
    std::error_code ec;
    stdfs::directory_iterator it(from, ec);
    if (ec) throw base::Error(base::errors::path_not_found, from.string() + ": " + ec.message());
    for (const stdfs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        // A host file name holding a backslash would be more than one level here.
        if (name.find('\\') != std::string::npos) continue;
        // symlink_status does not follow links, so a link, even to a folder, is neither a
        // directory nor a regular file here and is passed over.
        const stdfs::file_status status = entry.symlink_status();
        const std::string target = to + "\\" + name;
        if (stdfs::is_directory(status)) {
            copy_template(machine, entry.path(), target);
        } else if (stdfs::is_regular_file(status)) {
            const auto bytes = platform::fs::read_host_file(entry.path());
            if (!bytes) throw base::Error(base::errors::file_not_found, entry.path().string() + ": gone");
            platform::fs::replace_file(machine, target, *bytes);
        }
    }
}

}  // namespace vestra::web::sites::provisioning
