#include "support/data_segments.h"

// The kernel's own tcp_info: the C library's copy lacks the data segment counts.
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>

#include <stdexcept>

namespace vestra::testing {

uint32_t data_segments_in(int fd) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
        length < offsetof(tcp_info, tcpi_data_segs_in) + sizeof info.tcpi_data_segs_in)
        throw std::runtime_error("no TCP_INFO data segment count");
    return info.tcpi_data_segs_in;
}

}  // namespace vestra::testing
