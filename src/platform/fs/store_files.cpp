#include "platform/fs/store_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/fs/quota_ledger.h"
#include "platform/fs/resolve.h"

namespace vestra::platform::fs {
namespace {

using detail::fail_errno;

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fail_errno(errno);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// A new, empty temporary file beside `name` in the open folder; its name is set.
detail::Fd create_temporary(int folder_fd, const std::string& name, std::string& temp) {
    static std::atomic<unsigned> counter{0};
    for (;;) {
        temp = "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(counter++);
        const int fd = ::openat(folder_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return detail::Fd(fd);
        if (errno != EEXIST) fail_errno(errno);
    }
}

}  // namespace

StoreLock::StoreLock(machine::Machine& machine, std::string_view path) {
    machine.check_fault("fs", "lock", path);
    const detail::Located item = detail::locate(machine, path);
    detail::Fd fd(::openat(item.parent.get(), item.name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0640));
    if (!fd.valid()) fail_errno(errno);
    while (::flock(fd.get(), LOCK_EX) != 0)
        if (errno != EINTR) fail_errno(errno);
    fd_ = fd.release();
}

StoreLock::~StoreLock() { ::close(fd_); }

bool create_new_file(machine::Machine& machine, std::string_view path, std::string_view bytes, unsigned mode) {
    const detail::Located item = detail::locate(machine, path);
    detail::QuotaLedger(machine).charge(item.host.parent_path(), static_cast<int64_t>(bytes.size()));
    const int folder = item.parent.get();
    std::string temp;
    detail::Fd fd = create_temporary(folder, item.name, temp);
    try {
        if (::fchmod(fd.get(), mode) != 0) fail_errno(errno);
        write_all(fd.get(), bytes);
        if (::fsync(fd.get()) != 0) fail_errno(errno);
        // A fault here is a write torn before the file appeared.
        machine.check_fault("fs", "write", path);
        // linkat never replaces an entry: of two creators exactly one wins, and
        // the name appears with the whole text behind it.
        const bool linked = ::linkat(folder, temp.c_str(), folder, item.name.c_str(), 0) == 0;
        if (!linked && errno != EEXIST) fail_errno(errno);
        ::unlinkat(folder, temp.c_str(), 0);
        if (linked) ::fsync(folder);
        return linked;
    } catch (...) {
        ::unlinkat(folder, temp.c_str(), 0);
        throw;
    }
}

}  // namespace vestra::platform::fs
