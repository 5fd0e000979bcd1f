/*
 * Draws uniformly distributed numbers from the kernel's getrandom, eight bytes at a time,
 * rejecting draws that would bias the result.
 */
#include "platform/random/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/error.h"

namespace vestra::platform::random {
namespace {

uint64_t random_word() {
    uint64_t word = 0;
    auto* out = reinterpret_cast<unsigned char*>(&word);
    size_t got = 0;
    // Short reads and interruptions just continue until all eight bytes are filled.
    while (got < sizeof word) {
        const ssize_t n = ::getrandom(out + got, sizeof word - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw base::Error(base::errors::unspecified, std::string("getrandom: ") + std::strerror(errno));
        }
        got += static_cast<size_t>(n);
    }
    return word;
}

}  // namespace

uint64_t uniform_below(uint64_t bound) {
    // Words at or above the last whole multiple of `bound` would favour the low values.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    // For bound 10, UINT64_MAX % 10 is 5, so limit ends in 610 and words 0 to limit - 1 give each
    // digit equally often.
    for (;;) {
        const uint64_t word = random_word();
        if (word < limit) return word % bound;
    }
}

}  // namespace vestra::platform::random
