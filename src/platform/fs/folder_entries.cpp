/*
 * Finds or creates entries in an open folder, doing every creation under the folder's
 * NameCreationLock. find_or_make_folder looks the name up once without the lock and again under
 * it, so an entry made between the two look-ups is found and not made twice.
 */
#include "platform/fs/folder_entries.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/fs/files.h"
#include "platform/fs/name_creation_lock.h"
#include "platform/fs/resolve.h"

namespace vestra::platform::fs::detail {
namespace {

bool is_folder(int folder_fd, const std::string& name) {
    struct stat st;
    return ::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// made reports whether the folder is new. A found entry returns its name as find_entry gives it,
// which may differ from name.
std::string find_or_make_folder(int folder_fd, const std::string& name, bool& made) {
    made = false;
    auto entry = find_entry(folder_fd, name);
    if (!entry) {
        const NameCreationLock lock(folder_fd);
        entry = find_entry(folder_fd, name);
        if (!entry) {
            if (::mkdirat(folder_fd, name.c_str(), 0755) != 0) fail_errno(errno);
            made = true;
            return name;
        }
    }
    // An existing entry that is not a real folder, such as a file or a link, raises 58.
    if (!is_folder(folder_fd, *entry)) fail(errors::file_already_exists);
    return *entry;
}

void put_in_place(int folder_fd, TempFile& temp, const std::string& name) {
    const NameCreationLock lock(folder_fd);
    const auto entry = find_entry(folder_fd, name);
    if (entry && is_folder(folder_fd, *entry)) fail(errors::permission_denied);
    // An existing file is replaced under its found name; rename_to is also told whether an entry
    // was found.
    temp.rename_to(entry.value_or(name), entry.has_value());
}

}  // namespace vestra::platform::fs::detail
