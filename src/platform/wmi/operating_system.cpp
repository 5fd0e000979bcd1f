// Win32_OperatingSystem: the one running system, from the machine's settings
// and figures.
#include "platform/wmi/wmi.h"

namespace vestra::platform::wmi {

// Builds the one Win32_OperatingSystem instance afresh on each enumeration. No get, method or put
// is set, so GetObject scans this list by key and Put_ is refused as not supported.
Provider operating_system_provider() {
    Provider p;
    p.class_name = "Win32_OperatingSystem";
    p.keys = {"Name"};
    p.instances = [](Machine& machine) {
        const std::string caption = machine.setting("os_caption");
        const std::string windir = machine.windir();
        auto os = std::make_shared<Instance>("Win32_OperatingSystem", std::vector<std::string>{"Name"});
        // The Name key joins caption, Windows directory and a fixed partition device with '|', so
        // caption "X" and windir "C:\Windows" give "X|C:\Windows|\Device\Harddisk0\Partition1".
        os->set("Name", caption + "|" + windir + "|\\Device\\Harddisk0\\Partition1")
            .set("Caption", caption)
            .set("CSName", machine.computer_name())
            .set("Primary", true)
            .set("Version", machine.setting("os_version"))
            .set("WindowsDirectory", windir)
            .set("LastBootUpTime", datetime_text(machine.boot_time()))
            .set("LocalDateTime", datetime_text(machine.now()));
        return std::vector<InstancePtr>{os};
    };
    return p;
}

}  // namespace vestra::platform::wmi
