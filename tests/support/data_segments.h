#pragma once
// Packets with data that a connected TCP socket has received so far (the
// kernel's own count), for tests of how an answer is sent.
#include <cstdint>

namespace vestra::testing {

uint32_t data_segments_in(int fd);

}  // namespace vestra::testing
