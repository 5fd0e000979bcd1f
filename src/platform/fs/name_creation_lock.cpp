#include "platform/fs/name_creation_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/resolve.h"

namespace vestra::platform::fs::detail {

// A descriptor of its own: a lock on the caller's would go when any other user
// of that descriptor unlocks.
NameCreationLock::NameCreationLock(int folder_fd) : fd_(::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) fail_errno(errno);
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        ::close(fd_);
        fail_errno(err);
    }
}

NameCreationLock::~NameCreationLock() { ::close(fd_); }

}  // namespace vestra::platform::fs::detail
