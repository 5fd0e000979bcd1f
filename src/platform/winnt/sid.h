#pragma once
// Security identifiers: the text form "S-1-5-21-…" and the binary form that ACL
// entries and WMI's BinaryRepresentation carry.
#include <optional>
#include <string>
#include <string_view>

#include "base/variant.h"

namespace vestra::platform::winnt {

// Binary form: revision 1, count of sub-authorities, 48-bit authority (big
// endian), then each sub-authority as 32 bits little endian. Nullopt when the
// text is not a SID.
std::optional<base::Bytes> sid_binary(std::string_view text);
// Text form of a binary SID; nullopt when the bytes are not one.
std::optional<std::string> sid_text(const base::Bytes& binary);

}  // namespace vestra::platform::winnt
