// The server figures of `host`: computer name, cluster size, system figures
// through WMI, and the summary line.
#include <algorithm>

#include "base/date.h"
#include "base/error.h"
#include "platform/machine/system_calls.h"
#include "web/figures/figures.h"
#include "web/figures/wmi_date.h"
#include "frame/bodies.h"
#include "frame/open_url.h"

namespace vestra::web::figures {
namespace {

using base::Variant;
using frame::CallContext;

Variant ComputerName(CallContext& call) {
    try {
        std::string name = platform::machine::get_computer_name(call.machine());
        // Cuts the name at its first NUL; without one, find gives npos and min keeps the whole
        // length.
        name.resize(std::min(name.find('\0'), name.size()));
        return Variant(std::move(name));
    } catch (const base::Error&) {
        return Variant(std::string());
    }
}

Variant Drive_change_num(CallContext& call, Variant& path) {
    try {
        // The first three characters give the drive root, such as "C:\" of "C:\web\a". 512-byte
        // sectors with 8 per cluster give 4096, and a failure gives 0.
        const auto g = platform::machine::get_disk_free_space(call.machine(), base::to_text(path).substr(0, 3));
        return Variant(static_cast<int32_t>(g.bytes_per_sector * g.sectors_per_cluster));
    } catch (const base::Error&) {
        return Variant(int32_t{0});
    }
}

Variant winsystemver(CallContext& call) { return os_caption(call.machine()); }

Variant systemlcnum(CallContext& call) { return free_memory_mb(call.machine()); }

Variant sysstatime(CallContext& call) { return hours_up(call.machine()); }

Variant WMIDateStringToDate(CallContext&, Variant& dtmBootup) {
    try {
        // A text that is no valid date, or one whose conversion raises, gives Empty.
        if (const auto date = wmi_date(base::to_text(dtmBootup))) return Variant(*date);
    } catch (const base::Error&) {
    }
    return Variant();
}

// The master's form fetches a controlled server's line when `bkwebip` names one.
Variant hostval(CallContext& call, Variant& bkwebip, Variant& webfiletype, Variant& bkport) {
    // Only a master forwards; any other build, and a master with an empty bkwebip, reports its own
    // summary line.
    if (call.build() == frame::Build::master) {
        try {
            const std::string server = base::to_text(bkwebip);
            // The request goes to bkwebip and bkport for the page hostval with webfiletype as its
            // extension, and the text fetched is returned as it is.
            if (!server.empty())
                return Variant(frame::open_url(call.machine(), "http://" + server + ":" + base::to_text(bkport) +
                                                                   "/hostval." + base::to_text(webfiletype)));
        } catch (const base::Error&) {
            // A failure while forwarding gives an empty text, not the local line.
            return Variant(std::string());
        }
    }
    return Variant(summary_line(call.machine(), call.build()));
}

}  // namespace

VESTRA_BODY(ComputerName);
VESTRA_BODY(Drive_change_num);
VESTRA_BODY(winsystemver);
VESTRA_BODY(systemlcnum);
VESTRA_BODY(sysstatime);
VESTRA_BODY(WMIDateStringToDate);
VESTRA_BODY(hostval);

}  // namespace vestra::web::figures
