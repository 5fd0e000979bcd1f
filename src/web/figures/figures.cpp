/*
 * Reads the server figures through WMI and puts them into the summary line. Each figure runs
 * inside skipping_errors, so a std::exception from the connection or the query gives an Empty
 * value instead of leaving the call. summary_line joins the three figures with the build label and
 * the version numbers.
 */
#include "web/figures/figures.h"

#include "base/date.h"
#include "frame/build_settings.h"
#include "platform/machine/clock.h"
#include "platform/machine/system_calls.h"
#include "platform/wmi/wmi.h"
#include "web/figures/wmi_date.h"

namespace vestra::web::figures {
using base::Variant;
using platform::machine::Machine;

namespace {

// The namespace of this computer, named by the computer name.
platform::wmi::Services local_namespace(Machine& machine) {
    // This moniker names the computer explicitly; os_caption instead connects with impersonation
    // and no computer name.
    return platform::wmi::connect(machine,
                                  "winmgmts:\\\\" + platform::machine::get_computer_name(machine) + "\\root\\cimv2");
}

// Runs a figure; a failing step leaves it Empty.
template <typename Figure>
Variant skipping_errors(Figure&& figure) {
    try {
        return figure();
    } catch (const std::exception&) {
        return Variant();
    }
}

}  // namespace

Variant os_caption(Machine& machine) {
    return skipping_errors([&] {
        auto wmi = platform::wmi::connect(machine, "winmgmts:{impersonationLevel=impersonate}");
        Variant caption;
        // When WMI returns several instances the last one's value wins; with none the result stays
        // Empty.
        for (const auto& os : wmi.instances_of("Win32_OperatingSystem")) caption = os->get("Caption");
        return caption;
    });
}

Variant free_memory_mb(Machine& machine) {
    return skipping_errors([&] {
        Variant mb;
        for (const auto& memory : local_namespace(machine).exec_query("Select * From Win32_PerfRawData_PerfOS_Memory"))
            mb = memory->get("AvailableMbytes");
        return mb;
    });
}

Variant hours_up(Machine& machine) {
    return skipping_errors([&] {
        Variant boot_text;
        for (const auto& os : local_namespace(machine).exec_query("Select * from Win32_OperatingSystem"))
            boot_text = os->get("LastBootUpTime");
        // A boot time that is no date gives no figure rather than hours counted from year zero.
        const auto boot = wmi_date(base::to_text(boot_text));
        // Both dates are local: now is converted by local_time, and wmi_date drops the zone of the
        // boot time.
        const auto now = base::make_date(platform::machine::local_time(machine.now()));
        if (!boot || !now) return Variant();
        // Example: booted at 10:59 with now at 11:01 gives 1, not 0.
        return Variant(static_cast<int32_t>(hour_boundaries(*boot, *now)));
    });
}

std::string summary_line(Machine& machine, frame::Build build) {
    // The build picks the label: master builds show 主控, all others 被控.
    const char* kind = build == frame::Build::master ? "主控" : "被控";
    return "操作系统:" + base::to_text(os_caption(machine)) + "&nbsp;&nbsp;&nbsp;已运行约:" +
           base::to_text(hours_up(machine)) + "小时&nbsp;&nbsp;&nbsp;可用物理内存:" +
           base::to_text(free_memory_mb(machine)) + " MB&nbsp;&nbsp;&nbsp;Vestra" + kind + "组件版本:V" +
           std::to_string(frame::kVersionMajor) + "." + std::to_string(frame::kVersionMinor) +
           std::to_string(frame::kVersionRevision);
}

}  // namespace vestra::web::figures
