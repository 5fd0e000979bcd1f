// ping.exe stand-in: takes the platform's arguments (-n count, -w timeout,
// -l size) and prints its English output, with CRLF line ends as a console
// program writing to a pipe does. Names resolve as on Windows: the hosts file of
// the machine that started it ($VESTRA_MACHINE) first, then the host's resolver;
// only loopback answers can be measured here, every other echo times out.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/inet/hosts_file.h"
#include "platform/machine/machine.h"
#include "programs/ping/probe.h"

namespace {
using namespace vestra::programs::ping;

// Printed after a bad option's complaint, and alone when no target is given; its lines end in CRLF
// like every other line the program writes.
const char* kUsage =
    "\r\nUsage: ping [-n count] [-l size] [-w timeout] target_name\r\n\r\n"
    "Options:\r\n"
    "    -n count       Number of echo requests to send.\r\n"
    "    -l size        Send buffer size.\r\n"
    "    -w timeout     Timeout in milliseconds to wait for each reply.\r\n";

// Every line of the report goes through here, so each one gets the CRLF ending.
void out(const std::string& line) { std::fputs((line + "\r\n").c_str(), stdout); }

// Defaults when an option is absent: four echoes, 32 bytes and a 4000 ms wait.
struct Options {
    long count = 4;
    long size = 32;
    long timeout_ms = 4000;
    std::string target;
};

// Reads a number option; prints the platform's complaint when it is out of range.
bool number_option(const char* text, const char* option, long low, long high, long& value) {
    // The complaint covers four cases: the value is missing (the option was the last argument),
    // has trailing text ("10x"), is empty, or is out of range. For example, "-n 0" fails because
    // the lowest count is 1.
    char* end = nullptr;
    const long n = text ? std::strtol(text, &end, 10) : 0;
    if (!text || *end || end == text || n < low || n > high) {
        std::printf("Bad value for option %s, valid range is from %ld to %ld.\r\n", option, low, high);
        return false;
    }
    value = n;
    return true;
}

// A two-character argument starting with '-' or '/' is an option, and its letter is compared in
// lower case, so "/N 3" equals "-n 3". The first other argument is the target, and a second one is
// an error. On every failure the complaint is already printed, and main exits with 1.
std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.size() == 2 && (arg[0] == '-' || arg[0] == '/')) {
            const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(arg[1])));
            const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
            bool ok = true;
            if (letter == 'n') ok = number_option(value, "-n", 1, 4294967295L, o.count);
            else if (letter == 'w') ok = number_option(value, "-w", 0, 4294967295L, o.timeout_ms);
            else if (letter == 'l') ok = number_option(value, "-l", 0, 65500, o.size);
            else {
                std::printf("Bad option %s.\r\n%s", arg.c_str(), kUsage);
                return std::nullopt;
            }
            if (!ok) return std::nullopt;
            // Steps past the value that the option just consumed.
            ++i;
        } else if (o.target.empty()) {
            o.target = arg;
        } else {
            std::printf("Bad parameter %s.\r\n", arg.c_str());
            return std::nullopt;
        }
    }
    // Options with no target print the usage text and also end with exit code 1.
    if (o.target.empty()) {
        std::fputs(kUsage, stdout);
        return std::nullopt;
    }
    return o;
}

// The machine's hosts file first; without a machine or a line for the name,
// the host's resolver.
std::optional<Target> resolve_name(const std::string& name) {
    // A failure to open the machine or read its hosts file is swallowed, so the host's resolver
    // still gets its turn.
    try {
        const auto machine = vestra::platform::machine::Machine::open_default();
        if (const auto address = vestra::platform::inet::hosts_file_address(*machine, name))
            return address_literal(*address);
    } catch (const vestra::base::Error&) {
    }
    return resolve(name);
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parse(argc, argv);
    if (!options) return 1;
    const Options& o = *options;

    // A literal address skips name lookup; `named` also picks the header form "name [address]"
    // over the bare address.
    std::optional<Target> target = address_literal(o.target);
    const bool named = !target;
    if (named) target = resolve_name(o.target);
    if (!target) {
        out("Ping request could not find host " + o.target + ". Please check the name and try again.");
        return 1;
    }

    out("");
    out("Pinging " + (named ? o.target + " [" + target->text + "]" : target->text) + " with " +
        std::to_string(o.size) + " bytes of data:");
    out("");
    long received = 0, total = 0, lowest = 0, highest = 0;
    for (long i = 0; i < o.count; ++i) {
        // echo takes an int, so a -w of 4294967295 is clamped to 2147483647 ms.
        const auto ms = echo(*target, static_cast<int>(std::min(o.timeout_ms, 2147483647L)));
        if (!ms) {
            out("Request timed out.");
            continue;
        }
        const long whole = static_cast<long>(*ms);
        // The fraction is cut off: 0.4 ms prints "time<1ms" and 1.9 ms prints "time=1ms".
        const std::string time = whole < 1 ? "time<1ms" : "time=" + std::to_string(whole) + "ms";
        // IPv6 replies carry neither bytes nor TTL.
        if (target->ipv6)
            out("Reply from " + target->text + ": " + time);
        else
            out("Reply from " + target->text + ": bytes=" + std::to_string(o.size) + " " + time + " TTL=128");
        // The first reply seeds both lowest and highest, because received is still 0 at that
        // point.
        lowest = received ? std::min(lowest, whole) : whole;
        highest = received ? std::max(highest, whole) : whole;
        total += whole;
        ++received;
    }
    out("");
    out("Ping statistics for " + target->text + ":");
    // Loss is an integer percentage, so 1 lost of 3 gives 33%; parse keeps count at 1 or more,
    // which keeps the division defined.
    const long lost = o.count - received;
    out("    Packets: Sent = " + std::to_string(o.count) + ", Received = " + std::to_string(received) +
        ", Lost = " + std::to_string(lost) + " (" + std::to_string(lost * 100 / o.count) + "% loss),");
    // Times are printed only when something answered; the average is truncated, so replies of 1
    // and 2 ms give 1ms.
    if (received) {
        out("Approximate round trip times in milli-seconds:");
        out("    Minimum = " + std::to_string(lowest) + "ms, Maximum = " + std::to_string(highest) +
            "ms, Average = " + std::to_string(total / received) + "ms");
    }
    std::fflush(stdout);
    // Any reply at all gives exit code 0; none gives 1.
    return received ? 0 : 1;
}
