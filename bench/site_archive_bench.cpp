// Times filearar and filexrar (members of `host`, running the stand-in archiver)
// on a tree of files against bsdtar packing the same tree to the same format and
// compression (zip, deflate) and unpacking it, and prints both ratios.
// Usage: site_archive_bench [MiB, default 1024]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/support/scratch_dir.h"
#include "bench/support/timing.h"
#include "host/host_object.h"
#include "platform/machine/machine.h"
#include "support/child.h"
#include "support/site_store.h"

namespace {

namespace fs = std::filesystem;
using namespace vestra;
using bench::seconds;

// Files of 1 MiB in folders of 64, half text-like and half random, so that
// deflate has work of both kinds.
void make_tree(const fs::path& root, long mebibytes) {
    std::mt19937_64 random(42);
    std::string block(1 << 20, ' ');
    const std::string words = "<p>hosting site page index default 文件 data </p>\n";
    for (long i = 0; i < mebibytes; ++i) {
        for (size_t at = 0; at < block.size(); at += 8) {
            const uint64_t r = random();
            for (size_t k = 0; k < 8 && at + k < block.size(); ++k)
                block[at + k] = at < block.size() / 2 ? static_cast<char>(r >> (8 * k)) : words[(at + k) % words.size()];
        }
        const fs::path folder = root / ("d" + std::to_string(i / 64));
        fs::create_directories(folder);
        std::ofstream(folder / ("f" + std::to_string(i) + ".bin"), std::ios::binary) << block;
    }
}

void call(host::HostObject& host, const char* member, std::vector<base::Variant> args) {
    const com::CallResult result = host.invoke(member, args);
    if (!result.ok() || base::to_text(result.value) != "1") throw std::runtime_error(std::string(member) + " failed");
}

void bsdtar(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/usr/bin/bsdtar"};
    argv.insert(argv.end(), args.begin(), args.end());
    const testing::Finished f = testing::run_tool(argv);
    if (f.status != 0) throw std::runtime_error("bsdtar: " + f.err);
}

}  // namespace

int main(int argc, char** argv) {
    const long mebibytes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1024;
    if (mebibytes <= 0) {
        std::fprintf(stderr, "usage: site_archive_bench [MiB]\n");
        return 2;
    }
    const bench::ScratchDir scratch("archivebench");
    const fs::path& dir = scratch.path();
    try {
        auto machine = platform::machine::Machine::create(dir / "machine");
        machine->add_drive('d');
        const fs::path web = machine->drive_folder('d') / "web";
        make_tree(web / "tree", mebibytes);
        testing::store_site(*machine, "1", "D:\\web");
        fs::create_directories(dir / "component" / "winrar");
        fs::copy_file(VESTRA_ARCHIVER_FILE, dir / "component" / "winrar" / "WinRAR.exe");
        host::HostObject host(frame::Build::master, dir / "component", machine);

        // One round each: the tree is large enough that a round is steady.
        const double pack_ours = seconds([&] { call(host, "filearar", {"1", "ours.zip", "tree", "0"}); });
        const double pack_bsdtar =
            seconds([&] { bsdtar({"-a", "-cf", (web / "theirs.zip").string(), "-C", web.string(), "tree"}); });
        const double unpack_ours = seconds([&] { call(host, "filexrar", {"1", "ours.zip", "ours", "0"}); });
        fs::create_directories(web / "theirs");
        const double unpack_bsdtar =
            seconds([&] { bsdtar({"-xf", (web / "theirs.zip").string(), "-C", (web / "theirs").string()}); });
        if (!fs::exists(web / "ours" / "tree" / "d0" / "f0.bin")) throw std::runtime_error("filexrar unpacked nothing");

        std::printf("tree: %ld MiB in files of 1 MiB\n", mebibytes);
        std::printf("filearar      : %8.1f s  %llu bytes\n", pack_ours,
                    static_cast<unsigned long long>(fs::file_size(web / "ours.zip")));
        std::printf("bsdtar -a -cf : %8.1f s  %llu bytes\n", pack_bsdtar,
                    static_cast<unsigned long long>(fs::file_size(web / "theirs.zip")));
        std::printf("filexrar      : %8.1f s\n", unpack_ours);
        std::printf("bsdtar -x     : %8.1f s\n", unpack_bsdtar);
        std::printf("ratio filearar/bsdtar: %.3f (target < 1.2)\n", pack_ours / pack_bsdtar);
        std::printf("ratio filexrar/bsdtar: %.3f (target < 1.2)\n", unpack_ours / unpack_bsdtar);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
