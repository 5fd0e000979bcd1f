// The machine's hosts file, any bytes in it: the first line is the host name asked
// for, the rest the file. An address found is wholly an address (no NUL byte cut
// short by inet_pton), on a line naming the host.
#include <arpa/inet.h>
#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/inet/hosts_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t end = std::min(input.find('\n'), input.size());
    const std::string_view host = input.substr(0, end);
    const std::string_view text = input.substr(std::min(end + 1, input.size()));
    const auto address = vestra::platform::inet::address_in_hosts_text(text, host);
    if (!address) return 0;
    if (address->find('\0') != std::string::npos) std::abort();
    unsigned char buffer[16];
    if (inet_pton(AF_INET, address->c_str(), buffer) != 1 && inet_pton(AF_INET6, address->c_str(), buffer) != 1)
        std::abort();
    if (host.empty() || text.find(*address) == std::string_view::npos) std::abort();
    bool named = false;
    for (size_t at = 0; !named && at + host.size() <= text.size(); ++at)
        named = strncasecmp(text.data() + at, std::string(host).c_str(), host.size()) == 0;
    if (!named) std::abort();
    return 0;
}
