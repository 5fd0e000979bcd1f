#pragma once
// Inside the fs layer: the attribute marks kept in an extended attribute of the
// file or folder, so they go wherever the entry goes.
#include <cstdint>
#include <string>

namespace vestra::platform::fs::detail {

// The marks of the entry `name` of an open folder (`follow`: for a drive root);
// 0 when it has none or the file system keeps no extended attributes.
uint32_t read_marks(int folder_fd, const std::string& name, bool follow = false);
// Marks of an open file or folder.
uint32_t read_marks(int fd);
// Sets the marks of an open file or folder (0 removes them). Raises when the
// file system cannot keep them.
void write_marks(int fd, uint32_t marks);
void write_marks(int folder_fd, const std::string& name, uint32_t marks, bool follow = false);

}  // namespace vestra::platform::fs::detail
