#pragma once
// The names an archive entry may be unpacked under: a relative path that stays
// inside the destination.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vestra::programs::winrar {

// The folder names of an entry's path ("/" and "\" separate, "." and repeated
// separators dropped, trailing dots and blanks dropped as Windows does), or
// nullopt when the entry must not be unpacked: an absolute or UNC path, a drive
// letter, a ".." (or any name made only of dots and blanks), a name Windows
// refuses, or nothing left at all.
std::optional<std::vector<std::string>> entry_names(std::string_view entry);

}  // namespace vestra::programs::winrar
