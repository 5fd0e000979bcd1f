#pragma once
// Inside the odbc layer: what a driver reads of the data source the session
// helper connects to. Drivers read a data source key by key through the
// installer library's SQLGetPrivateProfileString (the MariaDB driver some fifty
// keys per connection), which opens and parses the data source file, and reads
// the password database, anew for each key: milliseconds per connection. The
// helper defines that function itself (tools/odbc_session), so the drivers it
// loads call profile_string: a key of the current data source is answered from
// memory, every other read goes to the library.
#include <string>
#include <string_view>

namespace vestra::platform::odbc::detail {

// Makes `name` the current data source, with `settings` ("KEY = value" lines).
void set_current_source(std::string name, std::string_view settings);

// SQLGetPrivateProfileString's answer (the length of the text put in `out`, or
// -1): for a key of the current data source in "odbc.ini", its value, or
// `fallback` when it has none, cut to `size` - 1 bytes; the library's otherwise.
int profile_string(const char* section, const char* key, const char* fallback, char* out, int size, const char* file);

}  // namespace vestra::platform::odbc::detail
