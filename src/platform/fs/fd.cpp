/*
 * A move-only owner of one descriptor: reset closes it once and leaves -1, so a second reset or
 * the destructor does nothing.
 */
#include "platform/fs/fd.h"

#include <unistd.h>

namespace vestra::platform::fs::detail {

void Fd::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

Fd& Fd::operator=(Fd&& other) noexcept {
    // A self-move must do nothing, since reset would close the descriptor that release then hands
    // back.
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

}  // namespace vestra::platform::fs::detail
