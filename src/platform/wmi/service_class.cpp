// Win32_Service over the machine's service table, with StartService,
// StopService and ChangeStartMode. StartMode reads "Auto" where
// ChangeStartMode takes "Automatic", as WMI has it.
#include "platform/services/service_table.h"
#include "platform/wmi/syntax.h"
#include "platform/wmi/wmi.h"

namespace vestra::platform::wmi {
namespace {

constexpr const char* kClass = "Win32_Service";

// State and Started both follow the running flag. ServiceType and Status are fixed texts, and
// StartMode is copied as the table holds it.
InstancePtr service_instance(const services::Service& service) {
    auto instance = std::make_shared<Instance>(kClass, std::vector<std::string>{"Name"});
    instance->set("Name", service.name)
        .set("Caption", service.display_name)
        .set("DisplayName", service.display_name)
        .set("Description", service.description ? Variant(*service.description) : Variant(base::Null{}))
        .set("State", service.running ? "Running" : "Stopped")
        .set("Started", service.running)
        .set("StartMode", service.start_mode)
        .set("StartName", service.start_name)
        .set("PathName", service.path_name)
        .set("AcceptStop", service.accept_stop)
        .set("ServiceType", "Own Process")
        .set("Status", "OK");
    return instance;
}

InstancePtr get_service(Machine& machine, const ObjectPath& path) {
    const Variant name = path.key("Name");
    // A numeric Name or any extra key gives nullptr, which callers report as not found.
    if (!name.is_text() || path.keys.size() != 1) return nullptr;
    const auto service = services::find_service(machine, name.get<std::string>());
    return service ? service_instance(*service) : nullptr;
}

// Unlike get_service, this does not refuse extra keys in the path. The Name key is checked before
// the method name, so a bad path with an unknown method reports the missing instance.
InstancePtr call_method(Machine& machine, const ObjectPath& target, std::string_view method, const Instance& in) {
    const Variant key = target.key("Name");
    if (!key.is_text()) throw base::Error(errors::invalid_method, "the method needs an instance of Win32_Service");
    const std::string& name = key.get<std::string>();
    std::optional<services::Outcome> outcome;
    if (syntax::same_name(method, "StartService")) {
        outcome = services::start_service(machine, name);
    } else if (syntax::same_name(method, "StopService")) {
        outcome = services::stop_service(machine, name);
    } else if (syntax::same_name(method, "ChangeStartMode")) {
        const Variant mode = in.has("StartMode") ? in.get("StartMode") : Variant();
        // A missing or non-text StartMode comes back as the invalid_parameter outcome in
        // ReturnValue, not as a raised error. Writing std::optional(...) gives both branches one
        // type.
        outcome = mode.is_text() ? services::change_start_mode(machine, name, mode.get<std::string>())
                                 : std::optional(services::Outcome::invalid_parameter);
    } else {
        throw base::Error(errors::invalid_method, "Invalid method: " + std::string(method));
    }
    // A nullopt from the service table means there is no such service. Any other outcome's numeric
    // value becomes the ReturnValue.
    if (!outcome) throw base::Error(errors::not_found, "Not found: " + target.text());
    auto out = std::make_shared<Instance>("__PARAMETERS");
    out->set("ReturnValue", static_cast<int32_t>(*outcome));
    return out;
}

}  // namespace

Provider service_provider() {
    Provider p;
    p.class_name = kClass;
    p.keys = {"Name"};
    p.instances = [](Machine& machine) {
        std::vector<InstancePtr> all;
        for (const services::Service& service : services::list_services(machine)) all.push_back(service_instance(service));
        return all;
    };
    // With get set, a "WHERE Name='x'" query looks up one service instead of listing all of them.
    p.get = get_service;
    p.method = call_method;
    return p;
}

}  // namespace vestra::platform::wmi
