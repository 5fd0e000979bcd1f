/*
 * Sees waiters on machine locks by scanning /proc. Every readable descriptor of every process is
 * stat'ed and matched by device and inode against the files of the machine's locks folder.
 * lock_waiter_seen and await_descriptors repeat such scans until a count is reached or a time
 * limit passes. held_lock_file and descriptors_of give single readings.
 */
#include "support/lock_watch.h"

#include <sys/stat.h>

#include <functional>
#include <map>
#include <system_error>
#include <thread>
#include <utility>

namespace vestra::testing {
namespace {

namespace fs = std::filesystem;

// Calls `seen` with the device and inode of every file descriptor of every
// process we may look into.
void for_each_open_file(const std::function<void(dev_t, ino_t)>& seen) {
    std::error_code ec;
    for (fs::directory_iterator process("/proc", ec), end; !ec && process != end; process.increment(ec)) {
        std::error_code fd_ec;
        // Each process has its own error code, so a process that vanished or whose fd folder
        // cannot be read is skipped. An error on /proc itself ends the whole scan.
        for (fs::directory_iterator fd(process->path() / "fd", fd_ec); !fd_ec && fd != end; fd.increment(fd_ec)) {
            struct stat open{};
            // stat follows the /proc fd link to the open file itself, so device and inode identify
            // it whatever path it was opened by.
            if (::stat(fd->path().c_str(), &open) == 0) seen(open.st_dev, open.st_ino);
        }
    }
}

// Polls `done` every few milliseconds for at most `limit`.
bool poll_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

bool lock_waiter_seen(const fs::path& machine_root, std::chrono::milliseconds limit) {
    return poll_until(
        [&] {
            // Rebuilt on every poll, so lock files created after the wait began are found too.
            // Each value counts the openers of that lock file.
            std::map<std::pair<dev_t, ino_t>, int> lock_files;
            std::error_code ec;
            for (fs::directory_iterator entry(machine_root / "locks", ec), end; !ec && entry != end; entry.increment(ec)) {
                struct stat file{};
                if (::stat(entry->path().c_str(), &file) == 0) lock_files[{file.st_dev, file.st_ino}] = 0;
            }
            bool twice = false;
            for_each_open_file([&](dev_t dev, ino_t ino) {
                // Two openers of one file, for example the holder and one waiter, are enough to
                // make `twice` true.
                if (const auto it = lock_files.find({dev, ino}); it != lock_files.end() && ++it->second >= 2) twice = true;
            });
            return twice;
        },
        limit);
}

fs::path held_lock_file(const fs::path& machine_root) {
    fs::path found;
    int files = 0;
    std::error_code ec;
    for (fs::directory_iterator entry(machine_root / "locks", ec), end; !ec && entry != end; entry.increment(ec)) {
        found = entry->path();
        ++files;
    }
    return files == 1 ? found : fs::path();
}

int descriptors_of(const fs::path& file) {
    struct stat wanted{};
    if (file.empty() || ::stat(file.c_str(), &wanted) != 0) return 0;
    int count = 0;
    for_each_open_file([&](dev_t dev, ino_t ino) { count += dev == wanted.st_dev && ino == wanted.st_ino; });
    return count;
}

bool await_descriptors(const fs::path& file, int count) {
    return poll_until([&] { return descriptors_of(file) >= count; }, std::chrono::seconds(30));
}

}  // namespace vestra::testing
