#pragma once
// Turns on a Windows folder: callers that work in one folder, in this process or
// another, go one at a time. The lock lies in the machine's own lock folder
// (outside every drive, so nothing that a site owner writes can stand in its
// place), named after the folder's path as Windows compares paths: "C:\Mail\x"
// and "c:\mail\X\" share one turn. The folder itself need not exist and is never
// touched. Two paths whose names hash alike (64 bits) would share a turn too:
// they only wait for each other.
#include <chrono>
#include <string_view>

#include "platform/fs/fd.h"
#include "platform/machine/machine.h"

namespace vestra::platform::fs {

class FolderTurn {
public:
    // Waits at most `wait` for the turn. Raises 70 (permission denied) when it
    // is not had by then, 76 when the path can name nothing on the machine, and
    // the matching error when the lock cannot be made. Fault rule: layer "fs",
    // operation "lock", target the folder's path.
    FolderTurn(machine::Machine& machine, std::string_view windows_folder, std::chrono::milliseconds wait);
    FolderTurn(const FolderTurn&) = delete;
    FolderTurn& operator=(const FolderTurn&) = delete;

private:
    detail::Fd lock_;  // the turn lasts while it is open
};

}  // namespace vestra::platform::fs
