#pragma once
// Inside the fs layer: finding a name in a folder without regard to case when no
// entry has it exactly. A small folder is read each time; a big one is read once
// per process into an index of its names, which the kernel's change notices
// (inotify) keep true as this or any other process creates, renames or deletes
// entries in it, so a new name costs no folder read.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vestra::platform::fs::detail {

// Folders with fewer entries are read on each look-up: that costs less than an index.
inline constexpr size_t case_free_indexed_from = 512;

// The entry of the open folder that is the same name as `name` in any letter case
// (the first in byte order when several are), or nullopt. The caller has found no
// entry of exactly that name.
std::optional<std::string> case_free_entry(int folder_fd, std::string_view name);

}  // namespace vestra::platform::fs::detail
