/*
 * Builds the Win32_QuotaSetting provider, whose instances are made fresh from the machine's drives
 * each time they are listed, keyed by VolumePath.
 */
#include "platform/quota/quota_setting_class.h"

#include <cctype>

#include "platform/quota/volume_quota.h"

namespace vestra::platform::quota {

wmi::Provider quota_setting_class() {
    wmi::Provider p;
    p.class_name = "Win32_QuotaSetting";
    p.keys = {"VolumePath"};
    p.instances = [](machine::Machine& machine) {
        std::vector<wmi::InstancePtr> settings;
        for (const char letter : machine.drives()) {
            // The letter is shown upper-case, "D:\" and "D:", while the state lookup gets the
            // letter as given, which that lookup lowercases.
            const std::string drive(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
            auto setting = std::make_shared<wmi::Instance>("Win32_QuotaSetting", std::vector<std::string>{"VolumePath"});
            setting->set("VolumePath", drive + ":\\")
                .set("Caption", drive + ":")
                .set("State", static_cast<int32_t>(volume_quota_state(machine, letter)));
            settings.push_back(std::move(setting));
        }
        return settings;
    };
    return p;
}

}  // namespace vestra::platform::quota
