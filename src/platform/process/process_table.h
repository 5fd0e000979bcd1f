#pragma once
// The machine's process table: the system processes of a Windows web server, as
// records (a service's processes only while the service runs), and the programs
// that this layer started and that still run on the host. Handles are Windows
// process ids. Only a program this layer started is ever signalled, and only
// while it is the same host process (its pid and start time both match).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/machine.h"

namespace vestra::platform::process {

using machine::Machine;

struct ProcessRecord {
    int64_t handle = 0;
    std::string name;                              // the image name, "ping.exe"
    std::optional<std::string> executable_path;    // nullopt: not readable
    std::string command_line;
    int64_t working_set = 0;                       // bytes
};

// What Terminate came to; the numbers are Win32_Process's return values.
enum class TerminateOutcome : int32_t { done = 0, access_denied = 2 };

// System records by handle, then the started programs that still run.
std::vector<ProcessRecord> list_processes(Machine& machine);
std::optional<ProcessRecord> find_process(Machine& machine, int64_t handle);
// nullopt when no process has that handle. The core system processes refuse;
// ending a service's process stops the service; a started program is killed.
std::optional<TerminateOutcome> terminate_process(Machine& machine, int64_t handle);
// The handle of the calling host process, when this layer started it.
std::optional<int64_t> own_handle(Machine& machine);

// The process layer's own bookkeeping (spawn.cpp): a started program's record,
// and its removal once it is known to have ended.
void record_started(Machine& machine, int host_pid, std::string_view windows_path, std::string_view command_line);
void forget_started(Machine& machine, int host_pid);

}  // namespace vestra::platform::process
