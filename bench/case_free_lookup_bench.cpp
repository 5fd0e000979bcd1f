// Times the file layer's look-up of a name that is not there (a new name, found
// without regard to case) in a folder of 10,000 entries against a plain stat of
// the same host path, and prints the ratio. For scale it also prints what one
// read of the whole folder costs, which each such look-up used to pay.
// Usage: case_free_lookup_bench [look-ups per round, default 20000]
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "bench/support/scratch_dir.h"
#include "bench/support/timing.h"
#include "platform/fs/files.h"
#include "platform/machine/machine.h"

namespace {

namespace stdfs = std::filesystem;
namespace fs = vestra::platform::fs;
using vestra::platform::machine::Machine;

constexpr int kEntries = 10000;

size_t read_whole_folder(const stdfs::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) throw std::runtime_error("cannot read the folder");
    size_t n = 0;
    while (::readdir(dir)) ++n;
    ::closedir(dir);
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    const long lookups = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
    if (lookups <= 0) {
        std::fprintf(stderr, "look-ups must be positive\n");
        return 2;
    }
    const vestra::bench::ScratchDir scratch("cflookup");
    try {
        auto machine = Machine::create(scratch.path());
        const stdfs::path big = machine->root() / "drives" / "d" / "big";
        stdfs::create_directories(big);
        for (int i = 0; i < kEntries; ++i) stdfs::create_directory(big / ("Site" + std::to_string(i)));

        long next = 0;
        const auto [best_layer, best_stat] = vestra::bench::best_in_turns(
            3, static_cast<int>(lookups),
            [&] {
                if (fs::folder_exists(*machine, "D:\\big\\new" + std::to_string(next++)))
                    throw std::runtime_error("a new name was found");
            },
            [&] {
                struct stat st;
                if (::stat((big / ("new" + std::to_string(next++))).c_str(), &st) == 0)
                    throw std::runtime_error("a new name was found");
            });
        const int scans = 200;
        const double scan = vestra::bench::seconds_of(scans, [&] { read_whole_folder(big); });
        const double per = 1e6 / static_cast<double>(lookups);
        std::printf("look-up of a new name in a folder of %d entries, %ld look-ups\n", kEntries, lookups);
        std::printf("file layer (folder_exists) : %8.2f us per look-up\n", best_layer * per);
        std::printf("plain stat                 : %8.2f us per look-up\n", best_stat * per);
        std::printf("one read of the folder     : %8.2f us (each new name paid it before)\n",
                    scan * 1e6 / static_cast<double>(scans));
        std::printf("ratio layer/stat: %.3f\n", best_layer / best_stat);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "case_free_lookup_bench: %s\n", e.what());
        return 2;
    }
    return 0;
}
