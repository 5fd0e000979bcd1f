#pragma once
// The record of IIS restarts and server reboots asked of the emulated machine
// (by iisreset.exe). A restart of the emulated web service changes no node:
// sites and pools keep their state.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/machine.h"

namespace vestra::platform::metabase {

struct Restart {
    int64_t id = 0;
    std::string kind;  // "restart" (the IIS services) or "reboot" (the computer)
    std::string at;    // local time, "yyyy-mm-dd hh:mm:ss"
};

// Fault rules: layer "metabase", operation "Restart", the kind as target.
void record_restart(machine::Machine& machine, std::string_view kind);
std::vector<Restart> list_restarts(machine::Machine& machine);

}  // namespace vestra::platform::metabase
