// Times binding one site and reading its ServerBindings on a machine with 100
// sites and on one with 10,000, and prints the ratio of the two: lookups are
// indexed, so it must stay under 2.
// Usage: metabase_bind_bench [reads per round, default 20000]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "bench/support/scratch_dir.h"
#include "platform/machine/machine.h"
#include "platform/metabase/metabase.h"

namespace {

namespace fs = std::filesystem;
namespace metabase = vestra::platform::metabase;
using vestra::platform::machine::Machine;

// One IIsWebServer node is made under W3SVC for each site number 1..sites. Each has one
// ServerBindings entry, an AnonymousUserName and a ROOT virtual dir with a Path, so the large
// machine really holds 10,000 full sites. Each node's puts are followed by set_info before the
// next node is made.
std::shared_ptr<Machine> machine_with_sites(const fs::path& root, int sites) {
    auto machine = Machine::create(root);
    auto service = metabase::bind(*machine, "IIS://127.0.0.1/W3SVC");
    for (int n = 1; n <= sites; ++n) {
        const std::string name = "s" + std::to_string(n);
        auto site = service.create("IIsWebServer", std::to_string(n));
        site.put("ServerBindings", metabase::List{"10.0.0.1:80:" + name + ".example.com"});
        site.put("AnonymousUserName", name);
        site.set_info();
        auto home = site.create("IIsWebVirtualDir", "ROOT");
        home.put("Path", "D:\\www\\" + name + "\\web");
        home.set_info();
    }
    return machine;
}

// Seconds for `reads` binds and reads of sites picked at random.
double time_reads(Machine& machine, int sites, int reads) {
    // The fixed seed repeats the same picks in every round. The two machines still get different
    // sites, because their pick ranges differ.
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pick(1, sites);
    size_t seen = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reads; ++i) {
        // The site is bound again on every read, so each timing includes bind finding the site by
        // its number among all the sites.
        auto site = metabase::bind(machine, "IIS://127.0.0.1/W3SVC/" + std::to_string(pick(random)));
        seen += site.get("ServerBindings").list().size();
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Every site was given exactly one binding, so seen must equal reads. A site that reads none
    // throws.
    if (seen != static_cast<size_t>(reads)) throw std::runtime_error("a site read no binding");
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const long reads = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
    if (reads <= 0) {
        std::fprintf(stderr, "reads must be positive\n");
        return 2;
    }
    const vestra::bench::ScratchDir scratch("mbbench");
    const fs::path& dir = scratch.path();
    int rc = 0;
    try {
        // Both stores are built before any timing, so construction never falls inside a round.
        auto small = machine_with_sites(dir / "small", 100);
        auto large = machine_with_sites(dir / "large", 10000);
        double best_small = 1e30, best_large = 1e30;
        for (int round = 0; round < 3; ++round) {  // alternate so drift hits both alike
            best_small = std::min(best_small, time_reads(*small, 100, static_cast<int>(reads)));
            best_large = std::min(best_large, time_reads(*large, 10000, static_cast<int>(reads)));
        }
        // For example, 3.0 us per read on 100 sites against 4.5 us on 10,000 gives 1.5, which
        // passes. A ratio of 2 or more sets exit code 1, kept apart from code 2, which means an
        // error was thrown.
        const double ratio = best_large / best_small;
        std::printf("bind + ServerBindings, %ld reads\n", reads);
        std::printf("100 sites    : %8.2f us per read\n", best_small * 1e6 / static_cast<double>(reads));
        std::printf("10,000 sites : %8.2f us per read\n", best_large * 1e6 / static_cast<double>(reads));
        std::printf("ratio 10,000/100: %.3f (target under 2)\n", ratio);
        if (ratio >= 2) rc = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 2;
    }
    return rc;
}
