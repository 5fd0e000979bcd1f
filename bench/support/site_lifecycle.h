#pragma once
// Sites made and deleted through the master's host object, for the benchmarks
// of the site life cycle.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_object.h"
#include "platform/machine/machine.h"
#include "platform/provision/provision.h"

namespace vestra::bench {

using vestra::base::Variant;
using vestra::host::HostObject;
using vestra::platform::machine::Machine;

struct Side {
    std::shared_ptr<Machine> machine;
    std::shared_ptr<HostObject> host;
    int sites = 0;
};

inline std::string call(HostObject& host, const char* member, std::vector<Variant> args) {
    const auto result = host.invoke(member, args);
    if (!result.ok()) throw std::runtime_error(std::string(member) + ": " + result.error->description());
    return vestra::base::to_text(result.value);
}

// A site as the panel makes it: dedicated pool, volume quota, IIS FTP folder.
inline std::string create(HostObject& host, int number, const std::string& account) {
    return call(host, "createsite",
                {std::to_string(number), "1", account, "Pa55-word", "", "", account + ".cn", "example.com", "", "0",
                 "0", "50", "C:\\www", "1", "", "", "", "1", "0", "", "4", "", "", "Users", "1", ""});
}

inline std::string remove(HostObject& host, int number) {
    return call(host, "deletesite", {std::to_string(number), "1", "1", "0", "", "1", "", "1"});
}

inline Side side_with_sites(const std::filesystem::path& root, int sites, std::string_view password_hash_cost = "") {
    Side side;
    side.machine = Machine::create(root / "machine");
    if (!password_hash_cost.empty()) side.machine->set_setting("password_hash_cost", password_hash_cost);
    vestra::platform::provision::provision_machine(*side.machine, VESTRA_PROGRAMS_DIR);
    std::filesystem::create_directories(root / "component");
    std::filesystem::create_directories(root / "machine" / "drives" / "c" / "www");
    side.host = std::make_shared<HostObject>(vestra::frame::Build::master, root / "component", side.machine);
    side.sites = sites;
    for (int n = 1; n <= sites; ++n)
        if (create(*side.host, n, "s" + std::to_string(n)) != std::to_string(n))
            throw std::runtime_error("seeding site " + std::to_string(n) + " failed");
    return side;
}

// Seconds for one site made and deleted again just past the existing ones,
// asked for as number `wanted`.
inline double time_pair(Side& side, int wanted) {
    const int number = side.sites + 1;
    const auto t0 = std::chrono::steady_clock::now();
    if (create(*side.host, wanted, "bench") != std::to_string(number)) throw std::runtime_error("createsite failed");
    if (remove(*side.host, number) != "1") throw std::runtime_error("deletesite failed");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Times pairs on both machines, asking for the number just past the sites and
// for number 1 (every site then lies between it and the first free number);
// prints each and returns the worse ratio of large to small.
inline double worst_ratio(Side& small, Side& large, int pairs, double target) {
    double worst = 0;
    for (const bool from_one : {false, true}) {
        const auto wanted = [from_one](const Side& side) { return from_one ? 1 : side.sites + 1; };
        double best_small = 1e30, best_large = 1e30;
        for (int round = 0; round < 3; ++round) {
            // Pair by pair in turns, so that a burst of a busy machine meets both alike.
            double small_round = 0, large_round = 0;
            for (int i = 0; i < pairs; ++i) {
                small_round += time_pair(small, wanted(small));
                large_round += time_pair(large, wanted(large));
            }
            best_small = std::min(best_small, small_round);
            best_large = std::min(best_large, large_round);
        }
        const double ratio = best_large / best_small;
        worst = std::max(worst, ratio);
        std::printf("wanted number %s\n", from_one ? "1 (every site lies before the first free one)" : "just past the sites");
        std::printf("  %5d sites : %8.1f pairs/s\n", small.sites, static_cast<double>(pairs) / best_small);
        std::printf("  %5d sites : %8.1f pairs/s\n", large.sites, static_cast<double>(pairs) / best_large);
        std::printf("  ratio %.2f (target under %.1f)\n", ratio, target);
    }
    return worst;
}

}  // namespace vestra::bench
