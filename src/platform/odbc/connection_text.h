#pragma once
// Pieces of ODBC connection texts ("KEY=value;..."). A value that the caller
// gives goes through `connection_value`, so it stays one value of its key.
#include <string>
#include <string_view>

namespace vestra::platform::odbc {

// The value as it stands, or wrapped in braces with each "}" doubled when it
// holds ";", "{", "}", "=" or begins or ends with a blank.
std::string connection_value(std::string_view value);
// The value of the DRIVER key (braces taken off), "" when there is none.
std::string driver_name(std::string_view connection_text);

}  // namespace vestra::platform::odbc
