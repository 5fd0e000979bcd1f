/*
 * Formats a Unix time as a WMI datetime in the machine's local time: digits for date and time,
 * ".000000", then a sign and the UTC offset in minutes padded to three digits. For example, one
 * hour ahead ends the text with "+060".
 */
#include <cstdio>
#include <cstdlib>

#include "platform/machine/clock.h"
#include "platform/wmi/wmi.h"

namespace vestra::platform::wmi {

std::string datetime_text(int64_t unix_seconds) {
    const base::DateTime f = machine::local_time(unix_seconds);
    const int offset = machine::utc_offset_minutes(unix_seconds);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d.000000%c%03d", f.year, f.month, f.day, f.hour, f.minute,
                  f.second, offset < 0 ? '-' : '+', std::abs(offset));
    return buf;
}

}  // namespace vestra::platform::wmi
