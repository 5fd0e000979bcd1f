/*
 * Stores an entry's attribute marks as the decimal text of their number in the extended attribute
 * user.vestra.attributes, always through an open descriptor. The name-based forms open the entry
 * and pass its descriptor on. Only attribute::settable bits are read back or written.
 */
#include "platform/fs/attribute_marks.h"

#include <fcntl.h>
#include <sys/xattr.h>

#include <cerrno>
#include <charconv>

#include "platform/fs/files.h"
#include "platform/fs/resolve.h"

namespace vestra::platform::fs::detail {
namespace {

constexpr const char* kName = "user.vestra.attributes";

Fd open_entry(int folder_fd, const std::string& name, bool follow) {
    // O_NONBLOCK keeps a FIFO from blocking the open. Without follow, a link is refused rather
    // than followed.
    Fd fd(::openat(folder_fd, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW)));
    if (!fd.valid()) fail_errno(errno);
    return fd;
}

}  // namespace

uint32_t read_marks(int fd) {
    char text[16];
    const ssize_t n = ::fgetxattr(fd, kName, text, sizeof text);
    // A missing attribute, a file system without extended attributes, or text longer than 16 bytes
    // all read as normal.
    if (n <= 0) return attribute::normal;
    uint32_t marks = 0;
    // Text that does not parse leaves marks at 0.
    std::from_chars(text, text + n, marks);
    return marks & attribute::settable;
}

uint32_t read_marks(int folder_fd, const std::string& name, bool follow) {
    return read_marks(open_entry(folder_fd, name, follow).get());
}

void write_marks(int fd, uint32_t marks) {
    marks &= attribute::settable;
    if (marks == attribute::normal) {
        // Removing marks that are absent, or on a file system that keeps none, is not an error.
        if (::fremovexattr(fd, kName) != 0 && errno != ENODATA && errno != ENOTSUP) fail_errno(errno);
        return;
    }
    const std::string text = std::to_string(marks);
    if (::fsetxattr(fd, kName, text.data(), text.size(), 0) != 0) fail_errno(errno);
}

void write_marks(int folder_fd, const std::string& name, uint32_t marks, bool follow) {
    write_marks(open_entry(folder_fd, name, follow).get(), marks);
}

}  // namespace vestra::platform::fs::detail
