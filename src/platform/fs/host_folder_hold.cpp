/*
 * Holds a host folder open with O_NOFOLLOW and, once it is open, locks it through
 * NameCreationLock. A check through has_file and a replace_file therefore run while other holders
 * wait.
 */
#include "platform/fs/host_folder_hold.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "base/error.h"
#include "platform/fs/temp_file.h"

namespace vestra::platform::fs {

using ::vestra::platform::machine::fault_point;

HostFolderHold::HostFolderHold(const std::filesystem::path& folder)
    : folder_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {
    // A failed open leaves lock_ empty and held() false. has_file then answers false, and
    // replace_file raises path_not_found naming `target`.
    if (folder_.valid()) lock_.emplace(folder_.get());
}

bool HostFolderHold::has_file(const std::string& name) const {
    struct stat st;
    return held() && ::fstatat(folder_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

void HostFolderHold::replace_file(machine::Machine& machine, const std::string& name, std::string_view bytes,
                                  unsigned mode, std::string_view target) {
    if (!held()) throw base::Error(base::errors::path_not_found, std::string(target) + ": Path not found");
    detail::TempFile temp(folder_.get());
    temp.write(bytes);
    temp.finish(mode, 0, true);
    machine.check_fault(fault_point("fs", "write"), target);
    temp.rename_to(name);
}

}  // namespace vestra::platform::fs
