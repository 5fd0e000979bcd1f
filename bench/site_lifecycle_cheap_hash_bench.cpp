// Times createsite + deletesite pairs (local calls, no forwarding) with the
// cheapest password hash on a machine holding 10 sites and on one holding
// 10,000, and prints the ratio of the two: with the hash aside, what is left of
// an operation must not grow with the number of sites, so it must stay under 1.2.
// Each machine is timed asking for the number just past its sites and asking
// for number 1 (every site lies between it and the first free number).
// Usage: site_lifecycle_cheap_hash_bench [pairs per round, default 50] [sites of the large machine, default 10000]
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
    const long large_sites = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 10000;
    if (pairs <= 0 || large_sites <= 10) {
        std::fprintf(stderr, "usage: site_lifecycle_cheap_hash_bench [pairs > 0] [sites > 10]\n");
        return 2;
    }
    constexpr std::string_view kCheapestHash = "1";
    const ScratchDir scratch("sitecheap");
    int rc = 0;
    try {
        const auto s0 = std::chrono::steady_clock::now();
        Side small = side_with_sites(scratch.path() / "small", 10, kCheapestHash);
        Side large = side_with_sites(scratch.path() / "large", static_cast<int>(large_sites), kCheapestHash);
        const double seeding = std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count();
        std::printf("createsite + deletesite, password hash cost %s, %ld pairs per round (seeding took %.1f s)\n",
                    kCheapestHash.data(), pairs, seeding);
        const double worst = worst_ratio(small, large, static_cast<int>(pairs), 1.2);
        rc = worst < 1.2 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        rc = 2;
    }
    return rc;
}
