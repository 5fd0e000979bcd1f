#pragma once
// What shared store files need beyond the file object: the creation of a whole
// new file that no one else can create at the same time. Windows paths on the
// emulated machine, resolved as in files.h (never through a symbolic link), with
// its error numbers. Callers that read, change and write a store take turns on
// its folder (folder_work_lock.h), a lock that lies in no folder a caller can reach.
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::platform::fs {

// Creates the file `path` holding `bytes` with permission bits `mode`, unless an
// entry of that name exists in any letter case (false, nothing touched). The
// bytes are written and flushed to a temporary file in the same folder first;
// the look-up and the link under the name are then one step under the folder's
// lock, so a reader never sees the file half written and two creators of one
// name in two letter cases never both succeed. Directory quotas
// apply as to every write. Fault rule: layer "fs", operation "write", checked
// just before the file appears. Raises 76 when the folder is missing.
bool create_new_file(machine::Machine& machine, std::string_view path, std::string_view bytes, unsigned mode);

}  // namespace vestra::platform::fs
