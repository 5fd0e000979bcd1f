#pragma once
// What shared store files need beyond the file object: a lock that every process
// on the host honours, and the creation of a whole new file that no one else can
// create at the same time. Windows paths on the emulated machine, resolved as in
// files.h (never through a symbolic link), with its error numbers.
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::platform::fs {

// Holds an exclusive lock on the lock file `path` until destroyed. The lock file
// is created empty when missing and is never replaced or removed, so every
// process locks the same file, unlike a store file that is renamed over on each
// write. Blocks while another holder has it. Fault rule: layer "fs", operation
// "lock". Raises 76 when the folder is missing.
class StoreLock {
public:
    StoreLock(machine::Machine& machine, std::string_view path);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    int fd_ = -1;
};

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
