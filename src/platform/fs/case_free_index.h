#pragma once
// Inside the fs layer: finding a name in a folder without regard to case when no
// entry has it exactly. A folder is read each time until a process has read many
// of its entries; then it is read once more into an index of its names, which the
// kernel's change notices (inotify) keep true as this or any other process
// creates, renames or deletes entries in it, so a new name costs no folder read.
// A short process does not index a folder it only looks in: the kernel takes
// time to tear each watch down when the process ends, more than a few reads of
// a small folder cost. A writer that goes on putting names in a folder, two
// look-ups each, has it indexed at once (index_case_free).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vestra::platform::fs::detail {

// A folder is indexed once a process has read this many of its entries in full
// reads (three reads of a folder of 10,000 sites, sixty-four of 512 entries).
inline constexpr size_t case_free_indexed_after_entries = 32768;

// The entry of the open folder that is the same name as `name` in any letter case
// (the first in byte order when several are), or nullopt. The caller has found no
// entry of exactly that name.
std::optional<std::string> case_free_entry(int folder_fd, std::string_view name);

// Indexes the open folder now, unless it is indexed already: for a writer that
// goes on putting names in it, whose every name is looked up there at least
// once, so that those look-ups read the folder no more. It costs the process a
// watch; nothing happens when the folder cannot be watched or read.
void index_case_free(int folder_fd);

}  // namespace vestra::platform::fs::detail
