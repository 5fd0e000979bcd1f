#include "platform/fs/temp_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <string_view>

#include "platform/fs/attribute_marks.h"
#include "platform/fs/resolve.h"

namespace vestra::platform::fs::detail {
namespace {

constexpr std::string_view kPrefix = ".~vestra-";
constexpr std::string_view kSuffix = ".tmp";

// ".~vestra-<pid>-<random>.tmp": the writer's process id tells a later writer
// whether the file is still being written.
std::string temp_name() {
    uint64_t random = 0;
    if (::getrandom(&random, sizeof random, 0) != sizeof random) random ^= static_cast<uint64_t>(::getpid());
    char name[64];
    std::snprintf(name, sizeof name, "%.*s%ld-%016llx%.*s", static_cast<int>(kPrefix.size()), kPrefix.data(),
                  static_cast<long>(::getpid()), static_cast<unsigned long long>(random),
                  static_cast<int>(kSuffix.size()), kSuffix.data());
    return name;
}

// The writer of a temporary file name; nullopt for any other name.
std::optional<pid_t> writer_of(std::string_view name) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
    name.remove_prefix(kPrefix.size());
    long pid = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (ec != std::errc() || end == name.data() || *end != '-' || pid <= 0) return std::nullopt;
    return static_cast<pid_t>(pid);
}

bool is_dead(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Removes the temporary files that writers killed part way left in the folder.
// Only a dead writer's file goes, so no lock is needed against live ones.
void sweep(int folder_fd) {
    const int fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0) ::close(fd);
        return;
    }
    const pid_t self = ::getpid();
    while (const dirent* e = ::readdir(dir)) {
        const auto writer = writer_of(e->d_name);
        if (writer && *writer != self && is_dead(*writer)) ::unlinkat(folder_fd, e->d_name, 0);
    }
    ::closedir(dir);
}

// The folders this process has swept: once each is enough, so that writing many
// files into one folder does not read it again for each.
class Swept {
public:
    bool first_time(int folder_fd) {
        struct stat st;
        if (::fstat(folder_fd, &st) != 0) return false;
        const std::lock_guard lock(mutex_);
        if (folders_.size() >= kMostRemembered) folders_.clear();
        return folders_.emplace(st.st_dev, st.st_ino).second;
    }

private:
    static constexpr size_t kMostRemembered = 1 << 16;
    std::mutex mutex_;
    std::set<std::pair<dev_t, ino_t>> folders_;
};

void sweep_once(int folder_fd) {
    static Swept swept;
    if (swept.first_time(folder_fd)) sweep(folder_fd);
}

// Whether a file open in this process can be linked into a folder by its
// descriptor (linkat through /proc/self/fd).
bool can_link_descriptors() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

std::string descriptor_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

bool is_temp_name(std::string_view name) { return writer_of(name).has_value(); }

void remove_dead_writers_files(int folder_fd) { sweep(folder_fd); }

TempFile::TempFile(int folder_fd) : folder_fd_(folder_fd) {
    sweep_once(folder_fd_);
    if (can_link_descriptors()) {
        fd_ = ::openat(folder_fd_, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            unnamed_ = true;
            return;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) fail_errno(errno);
    }
    name_file(false);
}

TempFile::~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) ::unlinkat(folder_fd_, name_.c_str(), 0);
}

void TempFile::name_file(bool link) {
    for (int attempt = 0;; ++attempt) {
        name_ = temp_name();
        const bool made = link ? ::linkat(AT_FDCWD, descriptor_path(fd_).c_str(), folder_fd_, name_.c_str(),
                                          AT_SYMLINK_FOLLOW) == 0
                               : (fd_ = ::openat(folder_fd_, name_.c_str(),
                                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)) >= 0;
        if (made) return;
        if (errno != EEXIST || attempt > 8) {
            name_.clear();
            fail_errno(errno);
        }
    }
}

bool TempFile::link_unnamed(const std::string& name) {
    if (::linkat(AT_FDCWD, descriptor_path(fd_).c_str(), folder_fd_, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno == EEXIST) return false;
        fail_errno(errno);
    }
    close_linked();
    return true;
}

void TempFile::close_linked() {
    // Its content is in the folder now: a late error of close loses nothing of it.
    ::close(fd_);
    fd_ = -1;
    unnamed_ = false;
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

void TempFile::extend_to(uint64_t size) {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) fail_errno(errno);
    if (::lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0) fail_errno(errno);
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
    if (unnamed_) return;  // closed once linked in: closing it now would drop it
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail_errno(errno);
}

void TempFile::rename_to(const std::string& name, bool over) {
    if (unnamed_) {
        // A new name is linked in at once; an entry there is replaced by a rename.
        if (!over && link_unnamed(name)) return;
        name_file(true);
        close_linked();
    }
    if (::renameat(folder_fd_, name_.c_str(), folder_fd_, name.c_str()) != 0) fail_errno(errno);
    name_.clear();
}

bool TempFile::link_as(const std::string& name) {
    if (unnamed_) return link_unnamed(name);
    // linkat never replaces an entry: of two creators exactly one wins.
    const bool linked = ::linkat(folder_fd_, name_.c_str(), folder_fd_, name.c_str(), 0) == 0;
    if (!linked && errno != EEXIST) fail_errno(errno);
    ::unlinkat(folder_fd_, name_.c_str(), 0);
    name_.clear();
    return linked;
}

}  // namespace vestra::platform::fs::detail
