// The WMI class Win32_QuotaSetting: one instance per drive of the machine, with
// its volume quota state (0 off, 1 tracked, 2 enforced), which Put_ writes.
#include <algorithm>
#include <cctype>

#include "base/error.h"
#include "base/number.h"
#include "platform/quota/volume_quota.h"
#include "platform/wmi/wmi.h"

namespace vestra::platform::wmi {

// No get is set, so GetObject and key queries scan every drive's instance for a matching
// VolumePath.
Provider quota_setting_provider() {
    wmi::Provider p;
    p.class_name = "Win32_QuotaSetting";
    p.keys = {"VolumePath"};
    p.instances = [](machine::Machine& machine) {
        std::vector<wmi::InstancePtr> settings;
        for (const char letter : machine.drives()) {
            // The letter is upper-cased only for VolumePath and Caption, so 'd' shows as "D:\".
            // The quota state is read with the letter exactly as drives() gives it.
            const std::string drive(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
            auto setting = std::make_shared<wmi::Instance>("Win32_QuotaSetting", std::vector<std::string>{"VolumePath"});
            setting->set("VolumePath", drive + ":\\")
                .set("Caption", drive + ":")
                .set("State", static_cast<int32_t>(quota::volume_quota_state(machine, letter)));
            settings.push_back(std::move(setting));
        }
        return settings;
    };
    // Only State is written; the volume is the one the key names.
    p.put = [](machine::Machine& machine, const wmi::Instance& setting) {
        const std::string volume = base::to_text(setting.path().key("VolumePath"));
        const auto drives = machine.drives();
        // Only the form "X:\" yields a letter, and it is lower-cased. So "d:\" and "D:\" both give
        // 'd', which matches only if drives() lists it in lower case. Any other form gives '\0'
        // for the lookup below.
        const char letter = volume.size() == 3 && volume.substr(1) == ":\\"
                                ? static_cast<char>(std::tolower(static_cast<unsigned char>(volume[0])))
                                : '\0';
        if (std::find(drives.begin(), drives.end(), letter) == drives.end())
            throw base::Error(wmi::errors::not_found, "Not found: Win32_QuotaSetting " + volume);
        const auto value = base::whole_number_of(setting.get("State"));
        // State must be a whole number from 0 to 2. A value of 3, -1 or a fraction raises
        // invalid_parameter before anything is written.
        if (!value || *value < 0 || *value > 2) throw base::Error(wmi::errors::invalid_parameter, "Invalid parameter: State");
        quota::set_volume_quota_state(machine, letter, static_cast<int>(*value));
    };
    return p;
}

}  // namespace vestra::platform::wmi
