#pragma once
// Folder tree deletion, for every operation that removes folders or files.
// Both pass over every failure and report nothing; a symbolic link is removed
// as a link, never followed, so nothing outside the tree is ever deleted.
#include <string>

#include "platform/machine/machine.h"

namespace vestra::platform::fs {

// Removes the folder `path` with everything in it, as far as it can.
void del_tree(platform::machine::Machine& machine, const std::string& path);
// Removes the files (and links) lying directly in the folder `path`; its
// subfolders stay, with only their own attribute marks reset.
void del_tree_files(platform::machine::Machine& machine, const std::string& path);

}  // namespace vestra::platform::fs
