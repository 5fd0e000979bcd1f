// Win32_NetworkAdapterConfiguration: the machine's one network adapter, enabled
// for IP, with the addresses of the setting "ip_addresses" (separated by ","),
// IPAddress Null when there are none.
#include "base/fields.h"
#include "platform/wmi/wmi.h"

namespace vestra::platform::wmi {

Provider network_adapter_configuration_provider() {
    Provider p;
    p.class_name = "Win32_NetworkAdapterConfiguration";
    p.keys = {"Index"};
    p.instances = [](Machine& machine) {
        const std::string setting = machine.setting("ip_addresses");
        base::Array addresses;
        for (const std::string_view address : base::split_fields(setting, ','))
            if (!address.empty()) addresses.emplace_back(std::string(address));
        auto adapter = std::make_shared<Instance>("Win32_NetworkAdapterConfiguration", std::vector<std::string>{"Index"});
        adapter->set("Index", int32_t{1})
            .set("Description", "Local Area Connection")
            .set("IPEnabled", true)
            .set("IPAddress", addresses.empty() ? Variant(base::Null{}) : Variant(std::move(addresses)));
        return std::vector<InstancePtr>{adapter};
    };
    return p;
}

}  // namespace vestra::platform::wmi
