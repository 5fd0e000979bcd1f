#pragma once
// The class registry: programmatic id -> class id and the module that serves it,
// kept in the machine's store as the system registry keeps it on Windows.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/module.h"
#include "platform/machine/machine.h"

namespace vestra::platform::registry {

using com::HResult;
using com::Object;

struct Registration {
    std::string progid;
    std::string clsid;
    std::string module_path;
    bool operator==(const Registration&) const = default;
};

void register_class(platform::machine::Machine& machine, const Registration& registration);
void unregister_module(platform::machine::Machine& machine, std::string_view module_path);
std::optional<Registration> find_class(platform::machine::Machine& machine, std::string_view progid);
std::vector<Registration> list_classes(platform::machine::Machine& machine);

// Creates an object by programmatic id on the machine, loading its module once per
// process; the object works on the machine's store connection, so it is used by
// the thread that made it. Raises error 429 when the id is not registered or the
// module fails.
std::shared_ptr<Object> create_object(const std::shared_ptr<platform::machine::Machine>& machine,
                                      std::string_view progid);
// The same on the process's default machine.
std::shared_ptr<Object> CreateObject(std::string_view progid);

// Calls a module's DllRegisterServer or DllUnregisterServer, as regsvr32 does.
HResult call_module_export(const std::string& module_path, const char* export_name);

}  // namespace vestra::platform::registry
