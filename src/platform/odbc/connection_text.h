#pragma once
// Pieces of ODBC connection texts ("KEY=value;..."). The driver manager reads a
// text first (to find the driver, a repeated key replacing the first), then the
// driver reads it again by its own rules; a value that the caller gives goes in
// only in a form that both read back as that same value, so it can never set
// another key. A value that some reader would change is refused (nullopt).
#include <optional>
#include <string>
#include <string_view>

namespace vestra::platform::odbc {

// For unixODBC and MariaDB Connector/ODBC: the value as it stands, or wrapped in
// braces with each "}" doubled when it holds ";", "{", "}" or "=". Refused: a
// NUL, and white space at either end (the driver trims it, braces or not).
std::optional<std::string> connection_value(std::string_view value);
// For unixODBC and FreeTDS, which ends a braced value at the first "};" and
// reads "}}" as two braces: the value as it stands, or wrapped in braces when it
// holds ";" or begins with "{"; the text must go on with ";" after it. Refused:
// a NUL, and a value that needs braces and holds "}".
std::optional<std::string> tds_connection_value(std::string_view value);
// The value of the DRIVER key (braces taken off), "" when there is none.
std::string driver_name(std::string_view connection_text);

}  // namespace vestra::platform::odbc
