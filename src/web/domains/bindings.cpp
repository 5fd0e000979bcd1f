#include "web/domains/bindings.h"

namespace vestra::web::domains {

std::optional<std::string> host_part(std::string_view binding) {
    const size_t first = binding.find(':');
    if (first == std::string_view::npos) return std::nullopt;
    const size_t second = binding.find(':', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::string_view rest = binding.substr(second + 1);
    return std::string(rest.substr(0, rest.find(':')));
}

std::string make_binding(const base::Variant& idip, const base::Variant& webport, std::string_view host) {
    std::string port = base::to_text(webport);
    if (port.empty()) port = "80";
    return base::to_text(idip) + ":" + port + ":" + std::string(host);
}

}  // namespace vestra::web::domains
