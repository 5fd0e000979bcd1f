#include "support/lock_watch.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace vestra::testing {
namespace fs = std::filesystem;

fs::path held_lock_file(const fs::path& machine_root) {
    fs::path found;
    int files = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(machine_root / "locks", ec)) {
        found = entry.path();
        ++files;
    }
    return files == 1 ? found : fs::path();
}

int descriptors_of(const fs::path& file) {
    struct stat wanted{};
    if (file.empty() || ::stat(file.c_str(), &wanted) != 0) return 0;
    int count = 0;
    std::error_code ec;
    for (const auto& process : fs::directory_iterator("/proc", ec)) {
        std::error_code fd_ec;
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", fd_ec)) {
            struct stat open{};
            if (::stat(fd.path().c_str(), &open) == 0 && open.st_dev == wanted.st_dev && open.st_ino == wanted.st_ino)
                ++count;
        }
    }
    return count;
}

bool await_descriptors(const fs::path& file, int count) {
    for (int i = 0; i < 3000; ++i) {
        if (descriptors_of(file) >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace vestra::testing
