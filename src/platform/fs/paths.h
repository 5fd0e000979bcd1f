#pragma once
// Windows paths on the emulated machine: "D:\www\a" lies in the machine's folder
// drives/d/www/a. Drive letters and names match without regard to case; "\" and
// "/" both separate. Relative, drive-relative ("C:", "C:x"), UNC and empty paths
// do not exist, nor do names holding a character Windows refuses in a name, nor
// device names (names.h).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/names.h"
#include "platform/machine/machine.h"

namespace vestra::platform::fs {

// A full Windows path taken apart: the drive letter (lower case) and the names
// below the drive root, with "." and ".." resolved, repeated separators counted
// once and the trailing dots and blanks that Windows drops from a name dropped.
struct WindowsPath {
    char drive = 0;
    std::vector<std::string> names;
};

// nullopt when the text cannot name anything on the machine (see above, and
// ".." above the drive root).
std::optional<WindowsPath> parse_windows_path(std::string_view windows_path);

// Whether `inner`, resolved as Windows resolves it, is `root` or lies below it
// (false when either cannot name anything on the machine). Text only: a link on
// the way is the file operations' to refuse.
bool resolves_within(std::string_view root, std::string_view inner);

// The full path of `relative` below the folder `root` (root, "\" and relative),
// or nullopt when it names nothing there: a root that is no full path ("0" or
// empty), or a relative path that leads above the root or holds a character
// Windows refuses in a name (quotes, CR, LF, NUL ...). "\" and "/" both
// separate; a name made only of dots and blanks counts as ".." (only "." stays
// the folder itself); containment is by whole names. A trailing separator is
// kept. The text alone decides: the file operations then open every folder on
// the way without following a link, so the item stays beneath the root on disk.
std::optional<std::string> path_beneath(std::string_view root, std::string_view relative);

// Whether the relative path leads above the folder it starts from, as
// path_beneath resolves it: then it names nothing below any root.
bool leads_above(std::string_view relative);

// True when the text ends with a separator ("D:\web\"), which names an existing
// folder as the target of a copy or move.
bool ends_with_separator(std::string_view windows_path);

// The folder that holds drive `letter` (any case).
std::filesystem::path drive_root(machine::Machine& machine, char letter);

// The host path of a Windows path, or nullopt when the path cannot exist on the
// machine. Each existing component is matched without regard to case; the rest
// is kept as given. A plain text mapping: the file operations (files.h) resolve
// paths themselves and never pass through a symbolic link.
std::optional<std::filesystem::path> host_path(machine::Machine& machine, std::string_view windows_path);

// The Windows path of a host path on one of the machine's drives ("D:\web\a",
// a drive root "D:\"); nullopt for a host path outside the drives.
std::optional<std::string> windows_path_of(machine::Machine& machine, const std::filesystem::path& host);

}  // namespace vestra::platform::fs
