// Times filexrar of an archive of 10,000 small entries into a site under a
// directory quota against the same into a site without one, and prints the
// ratio (best of three turns, taken in turns): a quota must cost about one walk
// of its folder per unpacking, not one per file.
// Usage: site_unpack_quota_bench [entries, default 10000]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/expect_one.h"
#include "bench/support/scratch_dir.h"
#include "bench/support/site_bench.h"
#include "bench/support/timing.h"
#include "host/host_object.h"
#include "platform/machine/machine.h"
#include "platform/quota/directory_quotas.h"
#include "support/child.h"
#include "support/site_store.h"

namespace {

namespace fs = std::filesystem;
using namespace vestra;
using bench::seconds;

}  // namespace

int main(int argc, char** argv) {
    const long entries = bench::count_argument(argc, argv, 10000, "site_unpack_quota_bench [entries]");
    if (entries == 0) return 2;
    const bench::ScratchDir scratch("unpackquotabench");
    const fs::path& dir = scratch.path();
    try {
        // The entries: files of 300 bytes in folders of 100.
        const fs::path made = dir / "made";
        for (long i = 0; i < entries; ++i) {
            const fs::path folder = made / ("d" + std::to_string(i / 100));
            fs::create_directories(folder);
            std::ofstream(folder / ("f" + std::to_string(i) + ".htm")) << std::string(300, static_cast<char>('a' + i % 26));
        }
        auto machine = bench::machine_with_drive_d(dir);
        const fs::path free_site = machine->drive_folder('d') / "free";
        const fs::path quota_site = machine->drive_folder('d') / "quota";
        fs::create_directories(free_site);
        fs::create_directories(quota_site);
        const testing::Finished f = testing::run_tool(
            {"/usr/bin/bsdtar", "-c", "--format", "zip", "-f", (free_site / "in.zip").string(), "-C", made.string(), "."});
        if (f.status != 0) throw std::runtime_error("bsdtar: " + f.err);
        fs::copy_file(free_site / "in.zip", quota_site / "in.zip");
        testing::store_site(*machine, "1", "D:\\free");
        testing::store_site(*machine, "2", "D:\\quota");
        if (!platform::quota::add_directory_quota(*machine, {"drives/d/quota", "D:\\quota", int64_t{1} << 40}))
            throw std::runtime_error("no quota");
        bench::install_archiver(dir / "component");
        host::HostObject host(frame::Build::master, dir / "component", machine);

        double without = 1e9, with = 1e9;
        for (int turn = 0; turn < 3; ++turn) {
            fs::remove_all(free_site / "out");
            fs::remove_all(quota_site / "out");
            without = std::min(without, seconds([&] { bench::call_expecting_one(host, "filexrar", {"1", "in.zip", "out", "0"}); }));
            with = std::min(with, seconds([&] { bench::call_expecting_one(host, "filexrar", {"2", "in.zip", "out", "0"}); }));
        }
        if (!fs::exists(quota_site / "out" / "d0" / "f0.htm")) throw std::runtime_error("filexrar unpacked nothing");

        std::printf("archive: %ld entries of 300 bytes\n", entries);
        std::printf("filexrar, no quota    : %8.3f s\n", without);
        std::printf("filexrar, under quota : %8.3f s\n", with);
        std::printf("ratio quota/no quota: %.3f (target < 1.3)\n", with / without);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
