/*
 * Formats each request as a single log line and writes it to standard error. log_line stamps the
 * UTC time to the millisecond, reduces the target to a member name through member_in, then appends
 * client, status, outcome and duration, with "-" for any empty part.
 */
#include "tools/vestra_page/request_log.h"

#include <cstdio>

namespace vestra::tools::page {
namespace {

constexpr size_t kLongestMember = 64;

bool shown_as_is(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

std::string member_in(std::string_view target) {
    std::string_view path = target.substr(0, target.find('?'));
    if (path.starts_with('/')) path.remove_prefix(1);
    // "/iisstate.asp?x" gives "iisstate". With no ".", rfind yields npos and the whole path stays.
    // The name is cut to 64 bytes before any bytes are replaced.
    path = path.substr(0, path.rfind('.'));
    std::string member;
    for (const char c : path.substr(0, kLongestMember)) member += shown_as_is(c) ? c : '?';
    return member.empty() ? "-" : member;
}

}  // namespace

std::string log_line(std::chrono::system_clock::time_point at, std::string_view client, std::string_view target,
                     int status, std::string_view outcome, std::chrono::steady_clock::duration took) {
    using namespace std::chrono;
    // floor, not a cast toward zero, keeps the time of day non-negative for a time point before
    // the epoch.
    const auto day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss time{floor<milliseconds>(at - day)};
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02uT%02ld:%02ld:%02lld.%03lldZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                  static_cast<long long>(time.seconds().count()), static_cast<long long>(time.subseconds().count()));
    char ms[32];
    // A duration of 2500 microseconds prints as "2.5ms".
    std::snprintf(ms, sizeof ms, "%.1fms", duration<double, std::milli>(took).count());
    std::string line;
    line.reserve(128);
    line.append(stamp).append(" ").append(client.empty() ? "-" : client).append(" ").append(member_in(target));
    line.append(" ").append(std::to_string(status)).append(" ").append(outcome.empty() ? "-" : outcome);
    line.append(" ").append(ms).append("\n");
    return line;
}

void write_log_line(const std::string& line) {
    // Standard error is unbuffered: one call, one write.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace vestra::tools::page
