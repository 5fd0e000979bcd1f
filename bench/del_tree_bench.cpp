// Times delTree (called as a member of `host`) on a chain of folders N levels
// deep against a tree of the same number of entries one level deep (N folders
// side by side), each folder holding one file, and prints the ratio. A walk
// whose cost follows the number of entries keeps it near 1, whatever N is.
// Usage: del_tree_bench [levels, default 3000]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/scratch_dir.h"
#include "bench/support/timing.h"
#include "host/host_object.h"
#include "platform/machine/machine.h"

namespace {

namespace fs = std::filesystem;
using namespace vestra;

using vestra::bench::seconds;

void put_file(int folder) {
    const int fd = ::openat(folder, "f.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, "data", 4) != 4) throw std::runtime_error("cannot write a file");
    ::close(fd);
}

// Made relative to open folders: the chain's host paths are far longer than PATH_MAX.
void make_tree(const fs::path& root, long count, bool deep) {
    fs::create_directories(root);
    int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int top = folder;
    for (long i = 0; i < count; ++i) {
        const std::string name = deep ? "d" : "d" + std::to_string(i);
        if (::mkdirat(folder, name.c_str(), 0755) != 0) throw std::runtime_error("cannot make a folder");
        const int sub = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (sub < 0) throw std::runtime_error("cannot open a folder");
        put_file(sub);
        if (deep) {
            if (folder != top) ::close(folder);
            folder = sub;
        } else {
            ::close(sub);
        }
    }
    if (folder != top) ::close(folder);
    ::close(top);
}

double time_del_tree(host::HostObject& host, platform::machine::Machine& machine, long count, bool deep) {
    const fs::path root = machine.drive_folder('d') / "tree";
    make_tree(root, count, deep);
    std::vector<base::Variant> args{base::Variant("D:\\tree")};
    const double t = seconds([&] { host.invoke("delTree", args); });
    if (fs::exists(fs::symlink_status(root))) throw std::runtime_error("delTree left the tree behind");
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    const long levels = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 3000;
    if (levels <= 0) {
        std::fprintf(stderr, "usage: del_tree_bench [levels]\n");
        return 2;
    }
    const vestra::bench::ScratchDir scratch("deltreebench");
    const fs::path& dir = scratch.path();
    try {
        auto machine = platform::machine::Machine::create(dir / "machine");
        machine->add_drive('d');
        host::HostObject host(frame::Build::master, dir / "component", machine);
        double best_deep = 1e30, best_wide = 1e30;
        for (int round = 0; round < 3; ++round) {  // alternate so drift hits both alike
            best_deep = std::min(best_deep, time_del_tree(host, *machine, levels, true));
            best_wide = std::min(best_wide, time_del_tree(host, *machine, levels, false));
        }
        std::printf("tree: %ld folders and %ld files\n", levels, levels);
        std::printf("delTree, %ld levels deep : %8.1f ms\n", levels, best_deep * 1e3);
        std::printf("delTree, one level deep   : %8.1f ms\n", best_wide * 1e3);
        std::printf("ratio deep/wide: %.3f (target <= 1.5)\n", best_deep / best_wide);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
