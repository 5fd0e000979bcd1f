/*
 * Converts between Unix seconds and local calendar fields with the C time functions, and reads and
 * writes the two text forms of a moment.
 */
#include "platform/machine/clock.h"

#include <cstdio>
#include <ctime>

namespace vestra::platform::machine {

base::DateTime local_time(int64_t unix_seconds) {
    const time_t t = static_cast<time_t>(unix_seconds);
    tm local{};
    localtime_r(&t, &local);
    // tm counts years from 1900 and months from 0, so both are shifted back to calendar numbers.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::optional<int64_t> moment_of_local(const base::DateTime& f) {
    if (!base::make_date(f)) return std::nullopt;
    tm local{};
    local.tm_year = f.year - 1900;
    local.tm_mon = f.month - 1;
    local.tm_mday = f.day;
    local.tm_hour = f.hour;
    local.tm_min = f.minute;
    local.tm_sec = f.second;
    // The value -1 lets mktime decide whether daylight saving applies at that local time.
    local.tm_isdst = -1;
    const time_t t = mktime(&local);
    if (t == static_cast<time_t>(-1)) return std::nullopt;
    return static_cast<int64_t>(t);
}

int utc_offset_minutes(int64_t unix_seconds) {
    const time_t t = static_cast<time_t>(unix_seconds);
    tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff is seconds east of UTC, so 3600 gives 60.
    return static_cast<int>(local.tm_gmtoff / 60);
}

std::optional<int64_t> parse_moment(std::string_view text) {
    const std::string s(text);
    if (!s.empty() && s[0] == '@') {
        long long n = 0;
        int used = 0;
        // %n records how many characters were read. "@42x" reads 42 with used 2, and 2 + 1 is not
        // 4, so trailing text is refused.
        if (std::sscanf(s.c_str() + 1, "%lld%n", &n, &used) == 1 && static_cast<size_t>(used) + 1 == s.size())
            return n;
        return std::nullopt;
    }
    base::DateTime f;
    int used = 0;
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &f.year, &f.month, &f.day, &f.hour, &f.minute, &f.second,
                    &used) != 6 ||
        static_cast<size_t>(used) != s.size())
        return std::nullopt;
    return moment_of_local(f);
}

std::string moment_text(int64_t unix_seconds) {
    const base::DateTime f = local_time(unix_seconds);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                  f.second);
    return buf;
}

}  // namespace vestra::platform::machine
