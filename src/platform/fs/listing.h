#pragma once
// What a folder holds, as the file-system object's Files and SubFolders show it.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/machine.h"

namespace vestra::platform::fs {

enum class EntryKind { file, folder, link, other };

struct Entry {
    std::string name;
    EntryKind kind = EntryKind::file;
    uint64_t size = 0;  // bytes of a file; 0 for the rest
    std::chrono::system_clock::time_point created;
    std::chrono::system_clock::time_point modified;
};

// The entries of a folder ("list"), every kind and hidden ones included, "." and
// ".." left out, in the order NTFS lists them (names without regard to case).
// Files that writers have not put in place yet are left out.
// An entry that vanishes while it is listed is left out. 76 when the folder is
// missing.
std::vector<Entry> list_folder(machine::Machine& machine, std::string_view path);

// The entry of one file or folder as list_folder shows it ("list"); 53 when
// there is no such item.
Entry item_entry(machine::Machine& machine, std::string_view path);

// The sums of a folder's files ("usage"): those lying directly in it, or with
// `whole_tree` those of all its subfolders at any depth too. Links and special
// files count as nothing and are never followed. The walk holds one directory
// handle per level and stats each file once. 76 when the folder is missing; a
// subfolder that cannot be read raises.
struct FolderUsage {
    uint64_t files = 0;
    uint64_t bytes = 0;
    // Each file rounded to whole clusters as (size / cluster + 1) * cluster;
    // 0 when the cluster size is 0.
    uint64_t allocated = 0;
    uint64_t subfolders = 0;  // direct subfolders of the folder itself
};
FolderUsage folder_usage(machine::Machine& machine, std::string_view path, uint64_t cluster_size, bool whole_tree);

}  // namespace vestra::platform::fs
