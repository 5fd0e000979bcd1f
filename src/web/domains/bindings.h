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

// Whether a caller's address and port can make a binding: `idip` empty or an
// IPv4 or IPv6 address, `webport` empty (port 80) or a whole number from 1 to
// 65535, as a number or its decimal digits. Anything else (a host name or a
// second port hidden in either, a line break, -1, 99999, "abc") fails the same
// check as a bad host name (-601235), in every member that builds a binding.
bool binding_address_passes(const base::Variant& idip, const base::Variant& webport);

// idip + ":" + port + ":" + host, the port being "80" when `webport` is empty and
// else its decimal text. Raises for an address or port that fails the check above.
std::string make_binding(const base::Variant& idip, const base::Variant& webport, std::string_view host);

}  // namespace vestra::web::domains
