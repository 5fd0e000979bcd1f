// Times spaceknumss (called as a member of `host`) against `du -s -B1` on the
// same tree of files in folders, both with a warm cache, and prints the ratio.
// Usage: spaceknumss_bench [folders, default 1000] [files per folder, default 100]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/scratch_dir.h"
#include "bench/support/timing.h"
#include "host/host_object.h"
#include "platform/machine/machine.h"

// The process's environment, passed unchanged to du so that posix_spawnp searches the same PATH.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace vestra;
using bench::seconds;

// Folders of files of sizes 0 .. 20000 bytes, spread three levels deep.
uint64_t make_tree(const fs::path& root, long folders, long files, uint64_t cluster) {
    uint64_t allocated = 0;
    // Fixed seed of a xorshift generator, so every run makes the same file sizes and the same
    // expected total.
    uint64_t s = 0x9e3779b97f4a7c15ULL;
    // One buffer of the largest size; each file gets a prefix of it.
    const std::string data(20001, 'x');
    for (long f = 0; f < folders; ++f) {
        // Folder f lands at a(f%10)/b(f/10%10)/c(f), so 123 goes to a3/b2/c123 and at most 100
        // second-level folders share the load.
        const fs::path folder = root / ("a" + std::to_string(f % 10)) / ("b" + std::to_string(f / 10 % 10)) /
                                ("c" + std::to_string(f));
        fs::create_directories(folder);
        for (long i = 0; i < files; ++i) {
            s ^= s << 13;
            s ^= s >> 7;
            s ^= s << 17;
            // Each size lies in 0..20000.
            const size_t size = s % 20001;
            std::ofstream(folder / ("f" + std::to_string(i) + ".txt"), std::ios::binary).write(data.data(), size);
            // Each file counts one cluster more than its whole clusters: 5000 bytes gives
            // (1+1)*4096 = 8192, an empty file 4096, a file of exactly 4096 bytes 8192.
            allocated += (size / cluster + 1) * cluster;
        }
    }
    return allocated;
}

void run_du(const fs::path& root) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // du's report goes to /dev/null, so only its run time is measured.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string path = root.string();
    char* argv[] = {const_cast<char*>("du"), const_cast<char*>("-s"), const_cast<char*>("-B1"),
                    const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "du", &actions, nullptr, argv, environ) != 0) throw std::runtime_error("cannot run du");
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    // Any exit other than a normal exit with status 0, a signal included, ends the benchmark with
    // an error.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("du failed");
}

}  // namespace

int main(int argc, char** argv) {
    // strtol gives 0 for text that is no number, so such arguments reach the usage message below.
    const long folders = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
    const long files = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 100;
    if (folders <= 0 || files <= 0) {
        std::fprintf(stderr, "usage: spaceknumss_bench [folders] [files per folder]\n");
        return 2;
    }
    const vestra::bench::ScratchDir scratch("spacebench");
    const fs::path& dir = scratch.path();
    int rc = 0;
    try {
        auto machine = platform::machine::Machine::create(dir / "machine");
        machine->add_drive('d');
        // The expected byte total, counted with 4096-byte clusters.
        const uint64_t expected = make_tree(machine->drive_folder('d') / "tree", folders, files, 4096);
        host::HostObject host(frame::Build::master, dir / "component", machine);
        std::vector<base::Variant> args{base::Variant("D:\\tree")};
        com::CallResult result;
        run_du(machine->drive_folder('d') / "tree");  // warm the cache for both

        double best_ours = 1e30, best_du = 1e30;
        for (int round = 0; round < 5; ++round) {  // alternate so drift hits both alike
            best_ours = std::min(best_ours, seconds([&] { result = host.invoke("spaceknumss", args); }));
            best_du = std::min(best_du, seconds([&] { run_du(machine->drive_folder('d') / "tree"); }));
        }
        // Only the last round's result is checked, after all timing is done.
        if (!result.ok()) throw std::runtime_error("spaceknumss: " + result.error->description());
        const std::string kb = base::to_text(result.value);
        std::printf("tree: %ld folders, %ld files\n", folders, folders * files);
        std::printf("spaceknumss : %8.1f ms  %s KB\n", best_ours * 1e3, kb.c_str());
        std::printf("du -s -B1   : %8.1f ms\n", best_du * 1e3);
        std::printf("ratio spaceknumss/du: %.3f (target <= 1.5)\n", best_ours / best_du);
        // spaceknumss answers in KB, so KB times 1024 must equal the byte total exactly; a
        // mismatch returns 1 after the timings are still printed, while setup failures return 2.
        if (std::stod(kb) * 1024 != static_cast<double>(expected)) {
            std::fprintf(stderr, "expected %llu bytes\n", static_cast<unsigned long long>(expected));
            rc = 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 2;
    }
    return rc;
}
