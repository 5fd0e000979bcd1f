// Times filexrar of an archive whose 20,000 small entries alternate between two
// folders against `bsdtar -x` of the same archive, and prints the ratio (best of
// three turns, taken in turns): an unpacking must cost the same in any entry
// order, not reopen and reread a folder at each switch.
// Usage: site_unpack_order_bench [entries, default 20000]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/expect_one.h"
#include "bench/support/scratch_dir.h"
#include "bench/support/site_bench.h"
#include "bench/support/timing.h"
#include "host/host_object.h"
#include "platform/machine/machine.h"
#include "support/archive_maker.h"
#include "support/child.h"
#include "support/site_store.h"

namespace {

namespace fs = std::filesystem;
using namespace vestra;
using bench::seconds;

}  // namespace

int main(int argc, char** argv) {
    const long entries = bench::count_argument(argc, argv, 20000, "site_unpack_order_bench [entries]");
    if (entries == 0) return 2;
    const bench::ScratchDir scratch("unpackorderbench");
    const fs::path& dir = scratch.path();
    try {
        auto machine = bench::machine_with_drive_d(dir);
        const fs::path web = machine->drive_folder('d') / "web";
        fs::create_directories(web / "theirs");
        // Entry i lies in folder a or b by turns, as an archiver sorting by type writes them.
        std::vector<testing::ArchiveItem> items;
        for (long i = 0; i < entries; ++i)
            items.push_back({testing::ArchiveItem::file, (i % 2 ? "b/" : "a/") + std::to_string(i) + ".htm",
                             std::string(200, static_cast<char>('a' + i % 26))});
        testing::write_archive(web / "in.zip", "zip", items);
        testing::store_site(*machine, "1", "D:\\web");
        bench::install_archiver(dir / "component");
        host::HostObject host(frame::Build::master, dir / "component", machine);

        double ours = 1e9, theirs = 1e9;
        for (int turn = 0; turn < 3; ++turn) {
            fs::remove_all(web / "ours");
            fs::remove_all(web / "theirs");
            fs::create_directories(web / "theirs");
            ours = std::min(ours, seconds([&] { bench::call_expecting_one(host, "filexrar", {"1", "in.zip", "ours", "0"}); }));
            theirs = std::min(theirs, seconds([&] {
                const testing::Finished f =
                    testing::run_tool({"/usr/bin/bsdtar", "-xf", (web / "in.zip").string(), "-C", (web / "theirs").string()});
                if (f.status != 0) throw std::runtime_error("bsdtar: " + f.err);
            }));
        }
        if (!fs::exists(web / "ours" / "b" / "1.htm")) throw std::runtime_error("filexrar unpacked nothing");

        std::printf("archive: %ld entries alternating between two folders\n", entries);
        std::printf("filexrar  : %8.3f s\n", ours);
        std::printf("bsdtar -x : %8.3f s\n", theirs);
        std::printf("ratio filexrar/bsdtar -x: %.3f (target < 2)\n", ours / theirs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
