/*
 * Gives callers one turn at a time on a Windows folder by holding an exclusive flock on a lock
 * file in the machine's lock folder. The folder's path is reduced to a case-free key, the key is
 * hashed into a file name, and the constructor opens or creates that file, then polls for the lock
 * until the deadline. The turn lasts as long as lock_ stays open. The fault check runs before any
 * file is touched.
 */
#include "platform/fs/folder_turn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/fs/resolve.h"

namespace vestra::platform::fs {
namespace {

using machine::fault_point;
using Clock = std::chrono::steady_clock;

constexpr const char* kLockFolder = "locks";

// "C:\MAIL\X": the drive and the names as Windows compares them.
std::string case_free_path(std::string_view windows_folder) {
    const auto parsed = parse_windows_path(windows_folder);
    if (!parsed) detail::fail(base::errors::path_not_found);
    // parse_windows_path has already lowered the drive letter, so this raises it again; only the
    // ASCII letters of names are raised. For example, "c:\mail\X\" gives "C:\MAIL\X", because the
    // trailing separator adds no name.
    std::string key{static_cast<char>(parsed->drive - 'a' + 'A'), ':'};
    for (const std::string& name : parsed->names) {
        key += '\\';
        for (const char c : name) key += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return key;
}

// FNV-1a, 64 bits: the same name in every process and build.
std::string hashed_name(std::string_view key) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string name = "folder-";
    // Sixteen hex digits, highest nibble first, so each lock name is "folder-", then 16 digits,
    // then ".lock".
    for (int shift = 60; shift >= 0; shift -= 4) name += hex[(hash >> shift) & 0xF];
    return name + ".lock";
}

// The machine's lock folder, made on first use; only the machine's owner enters it.
detail::Fd lock_folder(machine::Machine& machine) {
    const detail::Fd root = detail::open_machine_folder(machine, {});
    if (!root.valid()) detail::fail_errno(errno);
    // EEXIST is expected after the first use. O_NOFOLLOW on the open below refuses a link that
    // stands in the folder's place.
    if (::mkdirat(root.get(), kLockFolder, 0700) != 0 && errno != EEXIST) detail::fail_errno(errno);
    detail::Fd folder(::openat(root.get(), kLockFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) detail::fail_errno(errno);
    return folder;
}

}  // namespace

FolderTurn::FolderTurn(machine::Machine& machine, std::string_view windows_folder, std::chrono::milliseconds wait) {
    machine.check_fault(fault_point("fs", "lock"), windows_folder);
    const std::string name = hashed_name(case_free_path(windows_folder));
    const detail::Fd folder = lock_folder(machine);
    detail::Fd lock(::openat(folder.get(), name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!lock.valid()) detail::fail_errno(errno);
    // flock has no time-out of its own: try, and sleep a little longer each time.
    const auto deadline = Clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    while (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) detail::fail_errno(errno);
        const auto now = Clock::now();
        // Timing out raises 70, and the open lock file closes as `lock` leaves scope. Pauses run
        // 1, 2, 4, 8, 16 and 32 ms, then 50 ms each time, and each is cut to the time left.
        if (now >= deadline) detail::fail(errors::permission_denied);
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    lock_ = std::move(lock);
}

}  // namespace vestra::platform::fs
