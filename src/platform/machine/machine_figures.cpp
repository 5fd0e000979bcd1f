// The figures a machine reports about itself: the clock, the boot time and the
// free memory. A setting (made by tests or vestra-machine) fixes a figure;
// otherwise it is read from Linux.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/error.h"
#include "platform/machine/machine.h"

namespace vestra::platform::machine {
namespace {

std::optional<int64_t> number_setting(const Machine& machine, std::string_view key) {
    const std::string text = machine.setting(key);
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    if (*end) throw base::Error(base::errors::type_mismatch, "setting " + std::string(key) + " is not a number: " + text);
    return n;
}

// The value after `label` on a line of a /proc file, or nullopt.
std::optional<int64_t> proc_field(const char* file, std::string_view label) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, label.size(), label) != 0) continue;
        std::istringstream rest(line.substr(label.size()));
        int64_t n = 0;
        if (rest >> n) return n;
    }
    return std::nullopt;
}

}  // namespace

int64_t Machine::now() const {
    if (auto set = number_setting(*this, "clock")) return *set;
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int64_t Machine::boot_time() const {
    if (auto set = number_setting(*this, "boot_time")) return *set;
    if (auto btime = proc_field("/proc/stat", "btime ")) return *btime;
    throw base::Error(base::errors::unspecified, "the boot time cannot be read");
}

int64_t Machine::free_memory_mb() const {
    if (auto set = number_setting(*this, "free_memory_mb")) return *set;
    if (auto kb = proc_field("/proc/meminfo", "MemAvailable:")) return *kb / 1024;
    throw base::Error(base::errors::unspecified, "the free memory cannot be read");
}

}  // namespace vestra::platform::machine
