#include "platform/metabase/creator.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>

namespace vestra::platform::metabase {
namespace {

// The start time of a process (clock ticks after boot), field 22 of its stat
// line; empty when there is no such process.
std::string start_time_of(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return {};
    const auto close = line.rfind(')');  // the program name may hold blanks
    if (close == std::string::npos) return {};
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) return field;
    return {};
}

std::string creator_of(long pid) { return std::to_string(pid) + ":" + start_time_of(pid); }

}  // namespace

const std::string& this_creator() {
    // Not cached: a forked child is a creator of its own.
    thread_local std::string creator;
    thread_local long pid = 0;
    if (pid != getpid()) {
        pid = getpid();
        creator = creator_of(pid);
    }
    return creator;
}

bool creator_alive(std::string_view creator) {
    long pid = 0;
    const auto [end, ec] = std::from_chars(creator.data(), creator.data() + creator.size(), pid);
    if (ec != std::errc() || end == creator.data() + creator.size() || *end != ':' || pid <= 0) return false;
    return creator_of(pid) == creator;
}

}  // namespace vestra::platform::metabase
