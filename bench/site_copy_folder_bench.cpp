// Times sitecopyfolder of a flat folder of 10,000 files against `cp -r` of the
// same folder, and prints the ratio (best of three turns, taken in turns): a
// copy must not read its whole target folder for each new file.
// Usage: site_copy_folder_bench [files, default 10000]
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
#include "support/child.h"
#include "support/site_store.h"

namespace {

namespace fs = std::filesystem;
using namespace vestra;
using bench::seconds;

}  // namespace

int main(int argc, char** argv) {
    const long files = bench::count_argument(argc, argv, 10000, "site_copy_folder_bench [files]");
    // A zero count ends the run with status 2 before anything is created.
    if (files == 0) return 2;
    const bench::ScratchDir scratch("copyfolderbench");
    const fs::path& dir = scratch.path();
    try {
        auto machine = bench::machine_with_drive_d(dir);
        const fs::path web = machine->drive_folder('d') / "web";
        fs::create_directories(web / "flat");
        // Each file holds 1000 copies of one letter, cycling a to z. Files 0 and 26 hold 'a', and
        // file 27 holds 'b'.
        for (long i = 0; i < files; ++i)
            std::ofstream(fs::path(web / "flat") / ("page" + std::to_string(i) + ".htm"))
                << std::string(1000, static_cast<char>('a' + i % 26));
        testing::store_site(*machine, "1", "D:\\web");
        host::HostObject host(frame::Build::master, dir / "component", machine);

        double ours = 1e9, cp = 1e9;
        for (int turn = 0; turn < 3; ++turn) {
            // Both targets are removed before every turn. If "theirs" existed, cp -r would put the
            // copy inside it as theirs/flat, and sitecopyfolder would not start from an empty
            // target.
            fs::remove_all(web / "ours");
            fs::remove_all(web / "theirs");
            // The site 1 folder paths are relative to its root D:\web.
            ours = std::min(ours, seconds([&] { bench::call_expecting_one(host, "sitecopyfolder", {"1", "flat", "ours"}); }));
            cp = std::min(cp, seconds([&] {
                const testing::Finished f =
                    testing::run_tool({"/bin/cp", "-r", (web / "flat").string(), (web / "theirs").string()});
                if (f.status != 0) throw std::runtime_error("cp: " + f.err);
            }));
        }
        // Only the last turn's "ours" folder is counted, and it must hold exactly one entry per
        // source file.
        if (std::distance(fs::directory_iterator(web / "ours"), {}) != files) throw std::runtime_error("copy incomplete");

        std::printf("folder: %ld files of 1000 bytes\n", files);
        std::printf("sitecopyfolder : %8.3f s\n", ours);
        std::printf("cp -r          : %8.3f s\n", cp);
        std::printf("ratio sitecopyfolder/cp -r: %.3f (target < 2)\n", ours / cp);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        // Any exception ends with status 2. A ratio over target does not change the status, which
        // stays 0.
        return 2;
    }
    return 0;
}
