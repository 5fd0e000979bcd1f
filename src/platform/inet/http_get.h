#pragma once
// WinINet-style HTTP GET: the forward channel's transport.
#include <optional>
#include <string>
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::platform::inet {

// The URL arrives as the bytes the caller built (ANSI bytes, not UTF-8). "%" is sent as
// it stands (an encoded URL is never encoded twice) and a "#" fragment is dropped;
// other bytes that cannot stand raw in a request target (blanks, control bytes, bytes
// over 127, quotes, ...) are percent-encoded on the way. Returns the whole response body
// as raw bytes whatever the HTTP status; std::nullopt when the session, connection or
// request fails, including a body cut off part way. Raises base::Error when libcurl
// cannot be loaded (curl_library.h).
std::optional<std::string> http_get(std::string_view url_bytes);
// The same as the machine does it: its hosts file names the address of the URL's
// host before the system's resolver is asked (hosts_file.h).
std::optional<std::string> http_get(machine::Machine& machine, std::string_view url_bytes);

}  // namespace vestra::platform::inet
