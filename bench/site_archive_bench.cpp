// Times filearar and filexrar (members of `host`, running the stand-in archiver)
// on a site tree of about 100 MB in about 2,000 files of mixed sizes, against
// bsdtar packing the same tree to zip and unpacking that zip, and prints both
// ratios (best of three turns each, taken in turns).
// Usage: site_archive_bench [files, default 2000]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/support/expect_one.h"
#include "bench/support/scratch_dir.h"
#include "bench/support/site_bench.h"
#include "bench/support/timing.h"
#include "host/host_object.h"
#include "platform/machine/machine.h"
#include "support/child.h"
#include "support/site_store.h"

namespace {

namespace fs = std::filesystem;
using namespace vestra;
using bench::seconds;

// Files of 2 to 144 KiB (50 KiB on average) in folders of 50, two levels deep,
// half of them text-like and half random, so that deflate has work of both kinds.
uint64_t make_tree(const fs::path& root, long files) {
    std::mt19937_64 random(42);
    const std::string words = "<p>hosting site page index default 文件 data </p>\n";
    const size_t sizes[] = {2048, 8192, 32768, 65536, 147456};
    uint64_t total = 0;
    for (long i = 0; i < files; ++i) {
        std::string block(sizes[i % 5], ' ');
        for (size_t at = 0; at < block.size(); at += 8) {
            const uint64_t r = random();
            for (size_t k = 0; k < 8 && at + k < block.size(); ++k)
                block[at + k] = i % 2 ? static_cast<char>(r >> (8 * k)) : words[(at + k) % words.size()];
        }
        const fs::path folder = root / ("d" + std::to_string(i / 500)) / ("e" + std::to_string(i / 50));
        fs::create_directories(folder);
        std::ofstream(folder / ("f" + std::to_string(i) + (i % 2 ? ".bin" : ".htm")), std::ios::binary) << block;
        total += block.size();
    }
    return total;
}

void bsdtar(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/usr/bin/bsdtar"};
    argv.insert(argv.end(), args.begin(), args.end());
    const testing::Finished f = testing::run_tool(argv);
    if (f.status != 0) throw std::runtime_error("bsdtar: " + f.err);
}

}  // namespace

int main(int argc, char** argv) {
    const long files = bench::count_argument(argc, argv, 2000, "site_archive_bench [files]");
    if (files == 0) return 2;
    const bench::ScratchDir scratch("archivebench");
    const fs::path& dir = scratch.path();
    try {
        auto machine = bench::machine_with_drive_d(dir);
        const fs::path web = machine->drive_folder('d') / "web";
        const uint64_t bytes = make_tree(web / "tree", files);
        testing::store_site(*machine, "1", "D:\\web");
        bench::install_archiver(dir / "component");
        host::HostObject host(frame::Build::master, dir / "component", machine);

        double pack_ours = 1e9, pack_bsdtar = 1e9, unpack_ours = 1e9, unpack_bsdtar = 1e9;
        for (int turn = 0; turn < 3; ++turn) {
            pack_ours = std::min(pack_ours, seconds([&] { bench::call_expecting_one(host, "filearar", {"1", "ours.zip", "tree", "0"}); }));
            pack_bsdtar = std::min(pack_bsdtar, seconds([&] {
                bsdtar({"-c", "--format", "zip", "-f", (web / "theirs.zip").string(), "-C", web.string(), "tree"});
            }));
            fs::remove_all(web / "ours");
            fs::remove_all(web / "theirs");
            fs::create_directories(web / "theirs");
            // Both unpack the same archive, bsdtar's.
            unpack_ours = std::min(unpack_ours, seconds([&] { bench::call_expecting_one(host, "filexrar", {"1", "theirs.zip", "ours", "0"}); }));
            unpack_bsdtar = std::min(unpack_bsdtar, seconds([&] {
                bsdtar({"-xf", (web / "theirs.zip").string(), "-C", (web / "theirs").string()});
            }));
        }
        if (!fs::exists(web / "ours" / "tree" / "d0" / "e0" / "f0.htm")) throw std::runtime_error("filexrar unpacked nothing");

        std::printf("tree: %ld files, %.1f MB\n", files, static_cast<double>(bytes) / 1e6);
        std::printf("filearar           : %8.3f s  %llu bytes\n", pack_ours,
                    static_cast<unsigned long long>(fs::file_size(web / "ours.zip")));
        std::printf("bsdtar -c zip      : %8.3f s  %llu bytes\n", pack_bsdtar,
                    static_cast<unsigned long long>(fs::file_size(web / "theirs.zip")));
        std::printf("filexrar           : %8.3f s\n", unpack_ours);
        std::printf("bsdtar -x          : %8.3f s\n", unpack_bsdtar);
        std::printf("ratio filearar/bsdtar -c: %.3f (target < 1.2)\n", pack_ours / pack_bsdtar);
        std::printf("ratio filexrar/bsdtar -x: %.3f (target < 1.3)\n", unpack_ours / unpack_bsdtar);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
