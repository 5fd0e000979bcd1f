// Win32_PerfRawData_PerfOS_Memory: the memory counters, one singleton object.
#include "platform/wmi/wmi.h"

namespace vestra::platform::wmi {

Provider memory_provider() {
    Provider p;
    p.class_name = "Win32_PerfRawData_PerfOS_Memory";
    p.instances = [](Machine& machine) {
        const int64_t mb = machine.free_memory_mb();
        // The counters are 64-bit unsigned, which WMI hands to scripts as texts.
        auto memory = std::make_shared<Instance>("Win32_PerfRawData_PerfOS_Memory");
        memory->set("AvailableBytes", std::to_string(mb * 1024 * 1024))
            .set("AvailableKBytes", std::to_string(mb * 1024))
            .set("AvailableMbytes", std::to_string(mb));
        return std::vector<InstancePtr>{memory};
    };
    return p;
}

}  // namespace vestra::platform::wmi
