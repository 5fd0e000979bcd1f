#pragma once
// Host names as Windows resolves them: the machine's hosts file
// (windir\System32\drivers\etc\hosts) first, then the system's resolver.
#include <optional>
#include <string>
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::platform::inet {

// The address of the first line of a hosts file text that names `host_name`
// (names match without regard to case); nullopt when none does. A line is an
// IPv4 or IPv6 address and its names, separated by blanks or tabs; "#" starts a
// comment; a line whose first word is not wholly an address (a NUL byte in it
// included) is skipped.
std::optional<std::string> address_in_hosts_text(std::string_view text, std::string_view host_name);

// The same over the machine's hosts file; nullopt when it names the host nowhere
// or cannot be read, and for an address (IPv4 or IPv6), which is never looked up.
std::optional<std::string> hosts_file_address(machine::Machine& machine, std::string_view host_name);

// Where a new machine keeps its hosts file, and what it holds at first.
std::string hosts_file_path(machine::Machine& machine);
extern const std::string_view kDefaultHostsText;

}  // namespace vestra::platform::inet
