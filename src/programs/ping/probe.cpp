/*
 * Turns text into addresses, first as a literal and then through the host's resolver with IPv4
 * preferred, and measures an echo as a nonblocking TCP connection attempt to port 9. Every Target
 * is built by from_sockaddr, so its text and ipv6 flag agree with the family of the stored
 * address. Only loopback targets are tried; any other address gets nullopt at once, which main
 * prints as a timeout.
 */
#include "programs/ping/probe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace vestra::programs::ping {
namespace {

// Copies only the size of the family's own sockaddr into the storage; any family other than
// AF_INET6 is taken as IPv4.
Target from_sockaddr(const sockaddr* sa) {
    Target t;
    char text[INET6_ADDRSTRLEN] = {};
    if (sa->sa_family == AF_INET6) {
        std::memcpy(&t.address, sa, sizeof(sockaddr_in6));
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, text, sizeof text);
        t.ipv6 = true;
    } else {
        std::memcpy(&t.address, sa, sizeof(sockaddr_in));
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text, sizeof text);
    }
    t.text = text;
    return t;
}

std::optional<Target> lookup(const std::string& name, int family) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A failed lookup and an empty result both give nullopt. Only the first result is kept, and it
    // is copied out before the list is freed.
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    Target t = from_sockaddr(found->ai_addr);
    freeaddrinfo(found);
    return t;
}

bool loopback(const Target& t) {
    if (t.ipv6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(t.address).sin6_addr;
        return IN6_IS_ADDR_LOOPBACK(&a);
    }
    const auto& a = reinterpret_cast<const sockaddr_in&>(t.address).sin_addr;
    return (ntohl(a.s_addr) >> 24) == 127;
}

}  // namespace

std::optional<Target> address_literal(const std::string& text) {
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    if (inet_aton(text.c_str(), &v4.sin_addr)) return from_sockaddr(reinterpret_cast<sockaddr*>(&v4));
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    if (inet_pton(AF_INET6, text.c_str(), &v6.sin6_addr) == 1) return from_sockaddr(reinterpret_cast<sockaddr*>(&v6));
    return std::nullopt;
}

std::optional<Target> resolve(const std::string& name) {
    // IPv6 is asked for only when the name has no IPv4 address.
    if (auto v4 = lookup(name, AF_INET)) return v4;
    return lookup(name, AF_INET6);
}

std::optional<double> echo(const Target& target, int timeout_ms) {
    if (!loopback(target)) return std::nullopt;
    // The port is set on a copy, so the caller's target keeps its own address.
    Target to = target;
    // The discard port: whether something listens there or the stack resets the
    // attempt, the answer proves the address reachable.
    socklen_t size;
    if (to.ipv6) {
        reinterpret_cast<sockaddr_in6&>(to.address).sin6_port = htons(9);
        size = sizeof(sockaddr_in6);
    } else {
        reinterpret_cast<sockaddr_in&>(to.address).sin_port = htons(9);
        size = sizeof(sockaddr_in);
    }
    // Nonblocking, so connect returns at once and poll alone bounds the wait.
    const int fd = socket(to.ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    const auto start = std::chrono::steady_clock::now();
    std::optional<double> result;
    int rc = connect(fd, reinterpret_cast<const sockaddr*>(&to.address), size);
    // errno is read immediately, before any other call can overwrite it.
    int err = rc == 0 ? 0 : errno;
    // While the attempt is still in progress, a writable socket means it finished, and SO_ERROR
    // holds the outcome. A poll that times out or fails counts as ETIMEDOUT.
    if (err == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, timeout_ms) == 1) {
            socklen_t len = sizeof err;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        } else {
            err = ETIMEDOUT;
        }
    }
    // Both an accepted connection and a reset count as a reply; any other error leaves nullopt.
    if (err == 0 || err == ECONNREFUSED) {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // An answer that took longer than the timeout is dropped, so a returned time never exceeds
        // timeout_ms.
        if (ms <= timeout_ms) result = ms;
    }
    // Once the socket is made, it is closed on every path.
    close(fd);
    return result;
}

}  // namespace vestra::programs::ping
