#pragma once
// What ping.exe asks of the host: names resolved by its resolver, and an echo
// measured for real where it can be (loopback addresses); every other address
// counts as not answering.
#include <netinet/in.h>
#include <sys/socket.h>

#include <optional>
#include <string>

namespace vestra::programs::ping {

struct Target {
    sockaddr_storage address{};
    std::string text;  // the address in its usual text form
    bool ipv6 = false;
};

// A dotted address (in any of the forms inet_aton reads) or an IPv6 literal;
// nullopt when the text is no address.
std::optional<Target> address_literal(const std::string& text);
// The first IPv4 address of a name, else its first IPv6 address; nullopt when
// the name does not resolve.
std::optional<Target> resolve(const std::string& name);

// The round trip in milliseconds, or nullopt when no answer came within
// `timeout_ms`. A loopback address is asked with a TCP connection attempt,
// which the host's stack answers (accept or reset) at once.
std::optional<double> echo(const Target& target, int timeout_ms);

}  // namespace vestra::programs::ping
