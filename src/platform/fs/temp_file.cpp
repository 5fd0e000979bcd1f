#include "platform/fs/temp_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/fs/attribute_marks.h"
#include "platform/fs/resolve.h"

namespace vestra::platform::fs::detail {
namespace {

std::string temp_name() {
    uint64_t random = 0;
    if (::getrandom(&random, sizeof random, 0) != sizeof random) random ^= static_cast<uint64_t>(::getpid());
    char name[40];
    std::snprintf(name, sizeof name, ".~vestra-%016llx.tmp", static_cast<unsigned long long>(random));
    return name;
}

}  // namespace

TempFile::TempFile(int folder_fd) : folder_fd_(folder_fd) {
    for (int attempt = 0; fd_ < 0; ++attempt) {
        name_ = temp_name();
        fd_ = ::openat(folder_fd_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0 && (errno != EEXIST || attempt > 8)) {
            name_.clear();
            fail_errno(errno);
        }
    }
}

TempFile::~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) ::unlinkat(folder_fd_, name_.c_str(), 0);
}

void TempFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fail_errno(errno);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void TempFile::copy_from(int fd) {
    for (;;) {
        const ssize_t n = ::copy_file_range(fd, nullptr, fd_, nullptr, size_t{1} << 30, 0);
        if (n == 0) return;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) fail_errno(errno);
        break;  // no in-kernel copy between these files: copy by hand
    }
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) return;
        if (n < 0) {
            if (errno == EINTR) continue;
            fail_errno(errno);
        }
        write(std::string_view(buf, static_cast<size_t>(n)));
    }
}

void TempFile::finish(unsigned mode, uint32_t marks, bool sync) {
    if (::fchmod(fd_, mode & 07777) != 0) fail_errno(errno);
    if (marks) write_marks(fd_, marks);
    if (sync && ::fsync(fd_) != 0) fail_errno(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail_errno(errno);
}

void TempFile::rename_to(const std::string& name) {
    if (::renameat(folder_fd_, name_.c_str(), folder_fd_, name.c_str()) != 0) fail_errno(errno);
    name_.clear();
}

bool TempFile::link_as(const std::string& name) {
    // linkat never replaces an entry: of two creators exactly one wins.
    if (::linkat(folder_fd_, name_.c_str(), folder_fd_, name.c_str(), 0) == 0) return true;
    if (errno != EEXIST) fail_errno(errno);
    return false;
}

}  // namespace vestra::platform::fs::detail
