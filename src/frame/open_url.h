#pragma once
// OpenURL: the body of an HTTP GET decoded from the ANSI code page; the empty
// text when the session or the request fails. Host names resolve as on the
// machine: its hosts file first.
#include <optional>
#include <string>
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::frame {

std::string open_url(platform::machine::Machine& machine, std::string_view url);
// The same in `code_page`, for a caller that has read the machine's already.
std::string open_url(platform::machine::Machine& machine, std::string_view url, int code_page);
// The answer text, or nullopt when the session or the request failed.
std::optional<std::string> fetch_text(platform::machine::Machine& machine, std::string_view url, int code_page);

}  // namespace vestra::frame
