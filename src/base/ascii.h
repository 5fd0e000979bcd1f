#pragma once
// Comparing names without regard to letter case, as Windows, SQL Server and the
// ODBC driver manager compare theirs (ASCII letters only).
#include <strings.h>

#include <span>
#include <string_view>

namespace vestra::base {

inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The bytes of a text as unsigned values, for byte-wise checks.
inline std::span<const unsigned char> bytes_of(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

}  // namespace vestra::base
