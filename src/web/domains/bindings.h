#pragma once
// Site bindings: address + ":" + port + ":" + host name, as ServerBindings holds them.
#include <optional>
#include <string>
#include <string_view>

#include "base/variant.h"

namespace vestra::web::domains {

// The host part: the third piece of the binding split at ":"; nullopt when the
// binding has fewer than three pieces.
std::optional<std::string> host_part(std::string_view binding);

// idip + ":" + port + ":" + host, the port being "80" when `webport` is empty.
std::string make_binding(const base::Variant& idip, const base::Variant& webport, std::string_view host);

}  // namespace vestra::web::domains
