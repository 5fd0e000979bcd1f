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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/scratch_dir.h"
#include "host/host_object.h"
#include "platform/machine/machine.h"
#include "platform/machine/provision.h"

namespace {

namespace fs = std::filesystem;
using vestra::base::Variant;
using vestra::host::HostObject;
using vestra::platform::machine::Machine;

struct Side {
    std::shared_ptr<Machine> machine;
    std::shared_ptr<HostObject> host;
    int sites = 0;
};

std::string call(HostObject& host, const char* member, std::vector<Variant> args) {
    const auto result = host.invoke(member, args);
    if (!result.ok()) throw std::runtime_error(std::string(member) + ": " + result.error->description());
    return vestra::base::to_text(result.value);
}

// A site as the panel makes it: dedicated pool, volume quota, IIS FTP folder.
std::string create(HostObject& host, int number, const std::string& account) {
    return call(host, "createsite",
                {std::to_string(number), "1", account, "Pa55-word", "", "", account + ".cn", "example.com", "", "0",
                 "0", "50", "C:\\www", "1", "", "", "", "1", "0", "", "4", "", "", "Users", "1", ""});
}

std::string remove(HostObject& host, int number) {
    return call(host, "deletesite", {std::to_string(number), "1", "1", "0", "", "1", "", "1"});
}

Side side_with_sites(const fs::path& root, int sites) {
    Side side;
    side.machine = Machine::create(root / "machine");
    vestra::platform::machine::provision(*side.machine, VESTRA_PROGRAMS_DIR);
    fs::create_directories(root / "component");
    fs::create_directories(root / "machine" / "drives" / "c" / "www");
    side.host = std::make_shared<HostObject>(vestra::frame::Build::master, root / "component", side.machine);
    side.sites = sites;
    for (int n = 1; n <= sites; ++n)
        if (create(*side.host, n, "s" + std::to_string(n)) != std::to_string(n))
            throw std::runtime_error("seeding site " + std::to_string(n) + " failed");
    return side;
}

// Seconds for `pairs` sites made and deleted again just past the existing ones,
// each asked for as number `wanted`.
double time_pairs(Side& side, int pairs, int wanted) {
    const int number = side.sites + 1;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < pairs; ++i) {
        if (create(*side.host, wanted, "bench") != std::to_string(number)) throw std::runtime_error("createsite failed");
        if (remove(*side.host, number) != "1") throw std::runtime_error("deletesite failed");
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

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
        double worst = 0;
        for (const bool from_one : {false, true}) {
            const auto wanted = [from_one](const Side& side) { return from_one ? 1 : side.sites + 1; };
            double best_small = 1e30, best_large = 1e30;
            for (int round = 0; round < 3; ++round) {  // alternate so drift hits both alike
                best_small = std::min(best_small, time_pairs(small, static_cast<int>(pairs), wanted(small)));
                best_large = std::min(best_large, time_pairs(large, static_cast<int>(pairs), wanted(large)));
            }
            const double ratio = best_large / best_small;
            worst = std::max(worst, ratio);
            std::printf("wanted number %s\n", from_one ? "1 (the search passes every site)" : "just past the sites");
            std::printf("  %5d sites : %8.1f pairs/s\n", small.sites, static_cast<double>(pairs) / best_small);
            std::printf("  %5d sites : %8.1f pairs/s\n", large.sites, static_cast<double>(pairs) / best_large);
            std::printf("  ratio %.2f (target under 1.5)\n", ratio);
        }
        rc = worst < 1.5 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        rc = 2;
    }
    return rc;
}
