#pragma once
// OpenURL: the body of an HTTP GET decoded from the ANSI code page; the empty
// text when the session or the request fails. Host names resolve as on the
// machine: its hosts file first.
#include <string>
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::frame {

std::string open_url(platform::machine::Machine& machine, std::string_view url);

}  // namespace vestra::frame
