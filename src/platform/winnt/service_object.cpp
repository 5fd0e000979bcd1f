/*
 * Binds a WinNT service path to one entry of the machine's service table and turns the table's
 * start and stop outcomes into the provider's HRESULT-style errors. Binding runs in a fixed order:
 * the fault rule, then the path's shape, then the computer part, and only then the service lookup.
 * The object keeps the table's own spelling of the name. Start and Stop each check their fault
 * rule on the stored full path before calling the table.
 */
#include "platform/winnt/service_object.h"

#include "platform/services/service_table.h"
#include "platform/winnt/directory.h"
#include "platform/winnt/errors.h"

namespace vestra::platform::winnt {

using ::vestra::platform::machine::fault_point;
namespace {

using services::Outcome;

constexpr std::string_view kProvider = "WinNT://";

// Wraps a Win32 error code in the HRESULT form with the failure bit and facility 7. For example,
// 1060 (0x424) becomes 0x80070424.
int32_t from_win32(int32_t code) { return static_cast<int32_t>(0x80070000u | static_cast<uint32_t>(code)); }

base::Error no_service() {
    return {from_win32(1060), "The specified service does not exist as an installed service."};
}

// The provider's error for what the manager answered; none when it was done.
void raise_for(std::optional<Outcome> outcome) {
    // An empty outcome is reported as the same 1060 error that bind raises for an unknown name.
    if (!outcome) throw no_service();
    switch (*outcome) {
        case Outcome::done: return;
        case Outcome::already_running: throw base::Error(from_win32(1056), "An instance of the service is already running.");
        case Outcome::disabled:
            throw base::Error(from_win32(1058), "The service cannot be started, either because it is disabled or because "
                                                "it has no enabled devices associated with it.");
        case Outcome::not_active: throw base::Error(from_win32(1062), "The service has not been started.");
        case Outcome::cannot_accept_control:
            throw base::Error(from_win32(1061), "The service cannot accept control messages at this time.");
        case Outcome::invalid_parameter: throw base::Error(from_win32(87), "The parameter is incorrect.");
    }
}

}  // namespace

ServiceObject ServiceObject::bind(machine::Machine& machine, std::string_view path) {
    machine.check_fault(fault_point("winnt", "Bind"), path);
    if (!path.starts_with(kProvider)) throw errors::invalid_path();
    const std::string_view rest = path.substr(kProvider.size());
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) throw errors::invalid_path();
    const std::string_view name = rest.substr(slash + 1);
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos) throw errors::invalid_path();
    Computer::bind(machine, std::string(path.substr(0, kProvider.size() + slash)));
    const auto service = services::find_service(machine, name);
    if (!service) throw no_service();
    // Stores the table's spelling of the name rather than the path's, and start and stop pass that
    // name on.
    return ServiceObject(machine, std::string(path), service->name);
}

void ServiceObject::start() {
    machine_->check_fault(fault_point("winnt", "Start"), path_);
    raise_for(services::start_service(*machine_, name_));
}

void ServiceObject::stop() {
    machine_->check_fault(fault_point("winnt", "Stop"), path_);
    raise_for(services::stop_service(*machine_, name_));
}

}  // namespace vestra::platform::winnt
