#pragma once
// The machine's services, as the service control manager keeps them: one table
// that WMI's Win32_Service and the WinNT service objects both work on. A new
// machine holds the services of a Windows web server. Start modes are stored as
// WMI reads them ("Auto", "Manual", "Disabled", "Boot", "System").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/machine.h"

namespace vestra::platform::services {

using machine::Machine;

struct Service {
    std::string name;
    std::string display_name;
    std::optional<std::string> description;  // nullopt: the service has none
    bool running = false;
    std::string start_mode;
    std::string start_name;  // "LocalSystem", "NT AUTHORITY\NetworkService", ".\user"
    std::string path_name;
    bool accept_stop = true;
};

// What a control request came to; the numbers are Win32_Service's return values.
enum class Outcome : int32_t {
    done = 0,
    cannot_accept_control = 5,
    not_active = 6,
    already_running = 10,
    disabled = 14,
    invalid_parameter = 21,
};

// In the order the manager lists them (by name, as a new machine has them, then
// in the order added).
std::vector<Service> list_services(Machine& machine);
// By name, without regard to case.
std::optional<Service> find_service(Machine& machine, std::string_view name);

// Both raise nothing for an unknown service: they return nullopt.
std::optional<Outcome> start_service(Machine& machine, std::string_view name);
std::optional<Outcome> stop_service(Machine& machine, std::string_view name);
// `mode` as WMI's ChangeStartMode takes it: "Automatic", "Manual", "Disabled",
// "Boot", "System".
std::optional<Outcome> change_start_mode(Machine& machine, std::string_view name, std::string_view mode);

}  // namespace vestra::platform::services
