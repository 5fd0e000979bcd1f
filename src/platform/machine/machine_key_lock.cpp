#include "platform/machine/machine_key_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "base/error.h"
#include "base/number.h"

namespace vestra::platform::machine {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(int err) {
    throw base::Error(base::errors::unspecified, std::string("Lock: ") + std::strerror(err));
}

// One file per key, named by the key's 64-bit FNV-1a hash: two keys sharing a
// file only take turns with each other.
std::filesystem::path lock_file(const Machine& machine, std::string_view key) {
    uint64_t hash = 14695981039346656037ULL;
    for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.lock", static_cast<unsigned long long>(hash));
    return machine.root() / "locks" / name;
}

std::chrono::milliseconds wait_of(const Machine& machine) {
    return std::chrono::seconds(machine.count_setting("lock_wait_seconds"));
}

bool same_file(int fd, const std::filesystem::path& file) {
    struct stat held{}, named{};
    return ::fstat(fd, &held) == 0 && ::lstat(file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

}  // namespace

MachineKeyLock::MachineKeyLock(Machine& machine, std::string_view key) : MachineKeyLock(machine, key, wait_of(machine)) {}

MachineKeyLock::MachineKeyLock(Machine& machine, std::string_view key, std::chrono::milliseconds wait)
    : file_(lock_file(machine, key)) {
    if (::mkdir(file_.parent_path().c_str(), 0700) != 0 && errno != EEXIST) fail(errno);
    const Clock::time_point deadline = Clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) fail(errno);
        bool held = false;
        while (!held) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                held = true;
            } else if (errno == EWOULDBLOCK) {
                if (Clock::now() >= deadline) {
                    ::close(fd);
                    throw base::Error(kLockNotTaken, "Another call holds the lock of this item; try again later.");
                }
                std::this_thread::sleep_for(pause);
                pause = std::min(pause * 2, std::chrono::milliseconds(50));
            } else if (errno != EINTR) {
                const int err = errno;
                ::close(fd);
                fail(err);
            }
        }
        // The holder before removes the file as it lets go: a lock on a file
        // that is no longer under the name holds nothing.
        if (same_file(fd, file_)) {
            fd_ = fd;
            return;
        }
        ::close(fd);
    }
}

// The file goes while still locked, so the locks folder keeps no file per key
// ever used; a waiter on it sees that and opens the name anew.
MachineKeyLock::~MachineKeyLock() {
    ::unlink(file_.c_str());
    ::close(fd_);
}

}  // namespace vestra::platform::machine
