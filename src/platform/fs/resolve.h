#pragma once
// Inside the fs layer: a Windows path resolved to the open folder that holds the
// item and the item's name in it. Every folder on the way is opened relative to
// the one before with O_NOFOLLOW, so a path never passes through a symbolic link
// and never leaves the machine's drives.
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/fd.h"
#include "platform/machine/machine.h"

namespace vestra::platform::fs::detail {

struct Located {
    Fd parent;                   // the folder that holds the item, open for reading
    std::string name;            // the item's name in it: the existing entry's own case, else as given
    std::string given;           // the last name as the caller wrote it
    std::filesystem::path host;  // the host path of the item
    bool drive_root = false;     // the item is a drive's root folder (its parent is the drives folder)
};

// Raises "Path not found" (76) when the text names nothing on the machine, its
// drive is missing, or a folder on the way is missing, is no folder or is a
// symbolic link.
Located locate(machine::Machine& machine, std::string_view windows_path);

// The item's status, never following a link (a drive root is followed: it may be
// mounted elsewhere); nullopt when there is no such entry.
std::optional<struct stat> stat_item(const Located& item);
// Opens the item as a folder for reading; an invalid Fd when it is no folder.
Fd open_folder(const Located& item);

// The entry of the open folder that is the same name as `name` (exact first),
// or nullopt.
std::optional<std::string> find_entry(int folder_fd, const std::string& name);
// The same in a folder given by its host path (followed if it is a link); nullopt
// also when the folder cannot be opened.
std::optional<std::string> find_entry(const std::filesystem::path& folder, const std::string& name);

// Whether the text is one whole name that Windows can hold (no separator, no
// refused character, no trailing dot or blank, not "." or "..").
bool windows_name(const std::string& name);

// The names in an open folder ("." and ".." left out) in the order NTFS lists
// them: in the order of their upcased names (names.h), names that differ in case
// only in byte order.
std::vector<std::string> folder_names(int folder_fd);

// Opens a folder given by its host path below the machine root, each step
// without following links; an invalid Fd when that fails.
Fd open_machine_folder(machine::Machine& machine, const std::filesystem::path& relative);

[[noreturn]] void fail(int32_t number);
[[noreturn]] void fail_errno(int err);

}  // namespace vestra::platform::fs::detail
