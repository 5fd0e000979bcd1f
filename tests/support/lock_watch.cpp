#include "support/lock_watch.h"

#include <map>
#include <string>
#include <system_error>
#include <thread>

namespace vestra::testing {
namespace {

namespace stdfs = std::filesystem;

// The most file descriptors, over every process we may look into, open on one
// file whose path starts with `folder`.
size_t most_openers(const std::string& folder) {
    std::map<std::string, size_t> openers;
    size_t most = 0;
    std::error_code ec;
    for (stdfs::directory_iterator process("/proc", ec), end; !ec && process != end; process.increment(ec)) {
        std::error_code fd_ec;
        for (stdfs::directory_iterator fd(process->path() / "fd", fd_ec); !fd_ec && fd != end; fd.increment(fd_ec)) {
            std::error_code link_ec;
            const std::string target = stdfs::read_symlink(fd->path(), link_ec).string();
            if (link_ec || target.compare(0, folder.size(), folder) != 0) continue;
            most = std::max(most, ++openers[target]);
        }
    }
    return most;
}

}  // namespace

bool lock_waiter_seen(const stdfs::path& machine_root, std::chrono::milliseconds limit) {
    const std::string folder = (stdfs::weakly_canonical(machine_root) / "locks").string() + "/";
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (most_openers(folder) < 2) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace vestra::testing
