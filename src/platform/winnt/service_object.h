#pragma once
// A service as the WinNT provider binds it, "WinNT://" + computer + "/" + name,
// with Start and Stop over the machine's service table. Fault rules: layer
// "winnt", operations "Bind", "Start" and "Stop", target the object's path.
#include <string>
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::platform::winnt {

class ServiceObject {
public:
    // Raises when the path names no service of this computer.
    static ServiceObject bind(machine::Machine& machine, std::string_view path);

    const std::string& name() const { return name_; }
    // Raise the manager's errors: already running, disabled, not started,
    // cannot be stopped.
    void start();
    void stop();

private:
    ServiceObject(machine::Machine& machine, std::string path, std::string name)
        : machine_(&machine), path_(std::move(path)), name_(std::move(name)) {}

    machine::Machine* machine_;
    std::string path_;
    std::string name_;
};

}  // namespace vestra::platform::winnt
