// Win32_SecurityDescriptor, Win32_ACE and Win32_Trustee: objects that live only
// inside a descriptor. A moniker without keys binds the class object, from which
// new ones are spawned.
#include "platform/wmi/security.h"

namespace vestra::platform::wmi {
namespace {

Provider embedded(std::string class_name) {
    Provider p;
    p.class_name = class_name;
    p.instances = [](Machine&) { return std::vector<InstancePtr>{}; };
    p.get = [class_name](Machine&, const ObjectPath& path) -> InstancePtr {
        if (!path.keys.empty()) return nullptr;
        return std::make_shared<Instance>(class_name);
    };
    return p;
}

}  // namespace

InstancePtr spawn_instance(const Instance& class_object) {
    return std::make_shared<Instance>(std::string(class_object.class_name()));
}

Provider security_descriptor_provider() { return embedded("Win32_SecurityDescriptor"); }
Provider ace_provider() { return embedded("Win32_ACE"); }
Provider trustee_provider() { return embedded("Win32_Trustee"); }

}  // namespace vestra::platform::wmi
