/*
 * Lays out a new machine's drives: drive C:, the System32 folder under the windir setting, the
 * framework folders, the programs copied into System32 and a default hosts file. Each step creates
 * only what is missing, so a second run on a provisioned machine only refreshes the copied
 * programs.
 */
#include "platform/provision/provision.h"

#include "base/error.h"
#include "platform/fs/paths.h"
#include "platform/fs/store_files.h"
#include "platform/inet/hosts_file.h"

namespace vestra::platform::provision {
namespace stdfs = std::filesystem;

void provision_machine(machine::Machine& machine, const stdfs::path& programs_dir) {
    stdfs::create_directories(fs::drive_root(machine, 'c'));
    const auto system32 = fs::host_path(machine, machine.setting("windir") + "\\System32");
    if (!system32) throw base::Error(base::errors::path_not_found, "windir is not a full Windows path");
    stdfs::create_directories(*system32);
    for (std::string_view version : kFrameworkVersions) {
        const auto framework = fs::host_path(machine, machine.windir() + std::string(kFrameworkFolder) + std::string(version));
        if (framework) stdfs::create_directories(*framework);
    }
    std::error_code ec;
    // Errors end the loop quietly: a missing or unreadable `programs_dir` copies nothing and
    // raises nothing, and only regular files at its top level are copied.
    for (stdfs::directory_iterator it(programs_dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        stdfs::copy_file(it->path(), *system32 / it->path().filename(), stdfs::copy_options::overwrite_existing);
    }
    // The hosts file a Windows machine comes with; one already there is kept.
    stdfs::create_directories(*system32 / "drivers" / "etc");
    fs::create_new_file(machine, inet::hosts_file_path(machine), inet::kDefaultHostsText, 0644);
}

}  // namespace vestra::platform::provision
