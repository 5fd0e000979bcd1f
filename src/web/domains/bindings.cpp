/*
 * Builds and checks the address, port and host name of a site binding, and reads the host name
 * back out of one. binding_address_passes and make_binding use the same two helpers, so asking
 * first and building later accept exactly the same input.
 */
#include "web/domains/bindings.h"

#include <cstdint>

#include "base/error.h"
#include "base/number.h"
#include "platform/inet/hosts_file.h"

namespace vestra::web::domains {
namespace {

constexpr int64_t kHighestPort = 65535;

// The port's decimal text; nullopt when `webport` gives no port.
std::optional<std::string> port_text(const base::Variant& webport) {
    // An empty Variant or empty text means the default port 80.
    if (webport.is_empty() || (webport.is<std::string>() && webport.get<std::string>().empty())) return "80";
    const auto port = base::digits_number_in(webport, 1, kHighestPort);
    if (!port) return std::nullopt;
    return std::to_string(*port);
}

// The address's text; nullopt when `idip` is neither empty nor an address.
std::optional<std::string> address_text(const base::Variant& idip) {
    if (idip.is_empty()) return std::string();
    if (!idip.is<std::string>()) return std::nullopt;
    const std::string& text = idip.get<std::string>();
    // An empty string passes as the empty address, just like an empty Variant.
    if (text.empty() || platform::inet::is_address(text)) return text;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> host_part(std::string_view binding) {
    const size_t first = binding.find(':');
    if (first == std::string_view::npos) return std::nullopt;
    const size_t second = binding.find(':', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::string_view rest = binding.substr(second + 1);
    return std::string(rest.substr(0, rest.find(':')));
}

bool binding_address_passes(const base::Variant& idip, const base::Variant& webport) {
    return address_text(idip) && port_text(webport);
}

std::string make_binding(const base::Variant& idip, const base::Variant& webport, std::string_view host) {
    const auto address = address_text(idip);
    const auto port = port_text(webport);
    // This is the same check as binding_address_passes, so callers that ran it first never reach
    // this raise.
    if (!address || !port) throw base::Error(base::errors::invalid_argument, "not an address and port of a binding");
    return *address + ":" + *port + ":" + std::string(host);
}

}  // namespace vestra::web::domains
