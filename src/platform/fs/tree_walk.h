#pragma once
// Inside the fs layer: the walk that sums a folder's files relative to directory
// handles, never following a link.
#include "platform/fs/listing.h"
#include "platform/fs/resolve.h"

namespace vestra::platform::fs::detail {

// Adds the files of the open folder (with `whole_tree`, of all its subfolders
// too) to `usage`; counts its direct subfolders. Takes the descriptor.
void add_folder_usage(Fd folder, uint64_t cluster_size, bool whole_tree, FolderUsage& usage);

}  // namespace vestra::platform::fs::detail
