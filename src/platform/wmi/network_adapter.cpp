// Win32_NetworkAdapterConfiguration: the machine's one network adapter, enabled
// for IP, with the addresses of the setting "ip_addresses" (separated by ","),
// IPAddress Null when there are none.
#include <algorithm>

#include "platform/wmi/wmi.h"

namespace vestra::platform::wmi {

Provider network_adapter_configuration_provider() {
    Provider p;
    p.class_name = "Win32_NetworkAdapterConfiguration";
    p.keys = {"Index"};
    p.instances = [](Machine& machine) {
        const std::string setting = machine.setting("ip_addresses");
        base::Array addresses;
        for (size_t start = 0; start < setting.size();) {
            const size_t end = std::min(setting.find(',', start), setting.size());
            if (end > start) addresses.emplace_back(setting.substr(start, end - start));
            start = end + 1;
        }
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
