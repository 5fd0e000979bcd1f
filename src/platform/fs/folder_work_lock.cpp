#include "platform/fs/folder_work_lock.h"

#include "platform/fs/files.h"
#include "platform/fs/names.h"
#include "platform/fs/paths.h"
#include "platform/fs/resolve.h"

namespace vestra::platform::fs {
namespace {

// "folder C:\MAIL\X": the drive and the names as Windows compares them.
std::string case_free_key(std::string_view windows_folder) {
    const auto parsed = parse_windows_path(windows_folder);
    if (!parsed) detail::fail(base::errors::path_not_found);
    std::string key{"folder "};
    key += {static_cast<char>(parsed->drive - 'a' + 'A'), ':'};
    for (const std::string& name : parsed->names) {
        key += '\\';
        key += upcased_name(name);
    }
    return key;
}

std::string checked_key(machine::Machine& machine, std::string_view windows_folder) {
    machine.check_fault(machine::fault_point("fs", "lock"), windows_folder);
    return case_free_key(windows_folder);
}

}  // namespace

// Keys the machine lock by "folder " plus the drive and the names upcased as NTFS compares them,
// so "c:\mail\été" and "C:\Mail\ÉTÉ\" share one turn. The fault check sits in checked_key because
// lock_'s initialiser is the first thing the constructor runs, and the check must come before the
// lock is taken.
FolderWorkLock::FolderWorkLock(machine::Machine& machine, std::string_view windows_folder, std::chrono::milliseconds wait)
    : lock_(machine, checked_key(machine, windows_folder), wait) {}

}  // namespace vestra::platform::fs
