#pragma once
// Inside the fs layer: the file object's steps on one entry of an open folder,
// shared by the operations on a path and the tree walks that hold each folder
// open (so a step costs the same at any depth).
#include <cstdint>
#include <string>

namespace vestra::platform::fs::detail {

// Deletes a file or link: 53 when missing or a folder, 70 when read-only and not `force`.
void delete_entry(int folder_fd, const std::string& name, bool force);
// Removes an empty folder: 76 when missing or no folder, 70 when read-only, 75 when not empty.
void remove_folder_entry(int folder_fd, const std::string& name);
// Sets the settable marks of a file or folder (`follow`: a drive root); nothing
// for a link or special file; 53 when missing.
void set_entry_marks(int folder_fd, const std::string& name, uint32_t marks, bool follow);

}  // namespace vestra::platform::fs::detail
