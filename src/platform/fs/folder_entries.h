#pragma once
// Inside the fs layer: entries made in an open folder, each matched under the
// folder's lock (name_creation_lock.h) against the names the folder holds at that
// moment in any letter case, so that a name another writer made meanwhile in
// another case is that entry, never a second one beside it.
#include <string>

#include "platform/fs/temp_file.h"

namespace vestra::platform::fs::detail {

// The subfolder `name` of the open folder: the one of that name in any case,
// else a new one (`made`). Returns the entry's name as it is on disk; a file of
// that name raises 58.
std::string find_or_make_folder(int folder_fd, const std::string& name, bool& made);

// Renames the finished temporary file over the entry that is now named `name`
// in any case (keeping that entry's name), or in as `name` when there is none.
// A folder of that name raises 70.
void put_in_place(int folder_fd, TempFile& temp, const std::string& name);

}  // namespace vestra::platform::fs::detail
