// Reachability through the platform's ping, run as the `cmdline` class runs commands.
#include <algorithm>

#include "frame/bodies.h"
#include "platform/process/command_runner.h"

namespace vestra::web::figures {
namespace {

using base::Variant;
using frame::CallContext;

constexpr const char* kNoReply = "超时或禁PING";

// A host name or an address: letters, digits, ".", "-" and ":", not starting
// with "-" (so it cannot be taken for an option).
bool pingable(const std::string& host) {
    // The leading "-" check keeps ping from reading the host as a switch, and the character set
    // allows no spaces, so the host stays one argument.
    if (host.empty() || host[0] == '-') return false;
    return std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == ':';
    });
}

std::string ping(CallContext& call, const std::string& command_line) {
    return platform::process::run_command(call.machine(), command_line).text;
}

Variant pingipms(CallContext& call, Variant& IP) {
    try {
        const std::string host = base::to_text(IP);
        if (!pingable(host)) return Variant(kNoReply);
        // Two echoes with a 10 ms wait each. The text after "Average = " (10 characters) is
        // returned up to the end of the output.
        const std::string output = ping(call, "ping " + host + " -n 2 -w 10");
        const size_t at = output.find("Average = ");
        // Output without an average line gives the no-reply text.
        if (at == std::string::npos) return Variant(kNoReply);
        return Variant(output.substr(at + 10));
    } catch (const std::exception&) {
        return Variant(kNoReply);
    }
}

Variant pingurl(CallContext& call, Variant& url) {
    try {
        const std::string host = base::to_text(url);
        if (!pingable(host)) return Variant(std::string());
        const std::string output = ping(call, "ping " + host + " -n 1 -w 10");
        const size_t open = output.find('[');
        // A single "[" is taken as the start of the resolved address in brackets: its contents are
        // returned, running to the end of the output if no "]" follows.
        if (open != std::string::npos && output.find('[', open + 1) == std::string::npos) {
            const size_t close = output.find(']', open + 1);
            return Variant(output.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
        }
        // With no "[" the whole output is returned; with several, only the text before the first.
        return Variant(output.substr(0, open));
    } catch (const std::exception&) {
        return Variant(std::string());
    }
}

}  // namespace

VESTRA_BODY(pingipms);
VESTRA_BODY(pingurl);

}  // namespace vestra::web::figures
