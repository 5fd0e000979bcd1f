#pragma once
// Socket options for a listening HTTP server. The library's defaults add
// SO_REUSEPORT, which lets a second server of the same user bind the same port
// (even when the kernel picks it) and take over part of its connections: a page
// must own its port alone.
#include <sys/socket.h>

namespace vestra::platform::inet {

inline void exclusive_port_options(int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace vestra::platform::inet
