// Times listsitefiles (called as a member of `host`) on a folder of many files
// against `ls -la` of the same folder, both with a warm cache, and prints the ratio.
// Usage: site_listing_bench [files, default 10000]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
    const long files = bench::count_argument(argc, argv, 10000, "site_listing_bench [files]");
    // A zero count ends the run with status 2.
    if (files == 0) return 2;
    const bench::ScratchDir scratch("listingbench");
    const fs::path& dir = scratch.path();
    try {
        auto machine = bench::machine_with_drive_d(dir);
        const fs::path folder = machine->drive_folder('d') / "web" / "big";
        fs::create_directories(folder);
        // Five extensions cycle over the files, so file 7 is file7.asp.
        const std::vector<std::string> extensions{".htm", ".txt", ".gif", ".asp", ".xyz"};
        for (long i = 0; i < files; ++i)
            std::ofstream(folder / ("file" + std::to_string(i) + extensions[i % extensions.size()])) << i;
        testing::store_site(*machine, "1", "D:\\web");
        host::HostObject host(frame::Build::master, dir / "component", machine);
        // The arguments are site "1" and the folder "big", relative to that site's root D:\web.
        std::vector<base::Variant> args{base::Variant("1"), base::Variant("big")};
        com::CallResult result;
        const std::vector<std::string> ls{"/bin/ls", "-la", folder.string()};
        testing::run_tool(ls);  // warm the cache for both

        double best_ours = 1e30, best_ls = 1e30;
        // Each side keeps its fastest of five timings.
        for (int round = 0; round < 5; ++round) {  // alternate so drift hits both alike
            best_ours = std::min(best_ours, seconds([&] { result = host.invoke("listsitefiles", args); }));
            best_ls = std::min(best_ls, seconds([&] { testing::run_tool(ls); }));
        }
        // Only the result of the last round is checked.
        if (!result.ok()) throw std::runtime_error("listsitefiles: " + result.error->description());
        const std::string list = base::to_text(result.value);
        // The listing must hold one '|' per file. With 10000 files, that is exactly 10000.
        if (std::count(list.begin(), list.end(), '|') != files) throw std::runtime_error("listsitefiles: wrong count");
        std::printf("folder: %ld files\n", files);
        std::printf("listsitefiles : %8.1f ms  %zu bytes\n", best_ours * 1e3, list.size());
        std::printf("ls -la        : %8.1f ms\n", best_ls * 1e3);
        // The status stays 0 whatever the ratio. Only an exception turns it into 2.
        std::printf("ratio listsitefiles/ls: %.3f (target < 2)\n", best_ours / best_ls);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
