#pragma once
// Turns on a Windows folder: callers that work in one folder, in this process or
// another, go one at a time. The turn is a machine lock (machine/machine_key_lock.h)
// keyed by the folder's path as Windows compares paths: "C:\Mail\x" and
// "c:\mail\X\" share one turn. The folder itself need not exist and is never
// touched.
#include <chrono>
#include <string_view>

#include "platform/machine/machine.h"
#include "platform/machine/machine_key_lock.h"

namespace vestra::platform::fs {

class FolderWorkLock {
public:
    // Waits at most `wait` for the turn. Raises machine::kLockNotTaken when it
    // is not had by then, 76 when the path can name nothing on the machine, and
    // the matching error when the lock cannot be made. Fault rule: layer "fs",
    // operation "lock", target the folder's path.
    FolderWorkLock(machine::Machine& machine, std::string_view windows_folder, std::chrono::milliseconds wait);
    FolderWorkLock(const FolderWorkLock&) = delete;
    FolderWorkLock& operator=(const FolderWorkLock&) = delete;

private:
    machine::MachineKeyLock lock_;
};

}  // namespace vestra::platform::fs
