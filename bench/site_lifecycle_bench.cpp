// Times createsite + deletesite pairs (local calls, no forwarding) on a machine
// holding 10 sites and on one holding 5,000, and prints pairs per second and the
// ratio of the two: the free-number search and every step cost what they touch,
// not the number of sites, so it must stay under 1.5. Each machine is timed twice:
// asking for the number just past its sites, and asking for number 1, so that the
// search for the first free number passes over every site. Seeding the large
// machine through createsite takes a few minutes (each account gets a slow
// password hash).
// Usage: site_lifecycle_bench [pairs per round, default 50] [sites of the large machine, default 5000]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/support/scratch_dir.h"
#include "bench/support/site_lifecycle.h"

namespace fs = std::filesystem;
using namespace vestra::bench;

int main(int argc, char** argv) {
    const long pairs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 50;
    const long large_sites = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 5000;
    if (pairs <= 0 || large_sites <= 10) {
        std::fprintf(stderr, "usage: site_lifecycle_bench [pairs > 0] [sites > 10]\n");
        return 2;
    }
    const vestra::bench::ScratchDir scratch("sitebench");
    const fs::path& dir = scratch.path();
    int rc = 0;
    try {
        const auto s0 = std::chrono::steady_clock::now();
        Side small = side_with_sites(dir / "small", 10);
        Side large = side_with_sites(dir / "large", static_cast<int>(large_sites));
        const double seeding = std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count();
        std::printf("createsite + deletesite, %ld pairs per round (seeding took %.1f s)\n", pairs, seeding);
        const double worst = worst_ratio(small, large, static_cast<int>(pairs), 1.5);
        rc = worst < 1.5 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        rc = 2;
    }
    return rc;
}
