// Times one whole vestractl process calling `vestra_m.host username 1` (start-up,
// class registry, module load, machine store, the metabase read) against a plain
// C program doing the same look-up (the same store opened, the same value read
// with one prepared query), and prints the ratio of their medians, the two run in turns.
// Usage: vestractl_start_bench [runs of each, default 60]
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/scratch_dir.h"
#include "bench/support/timing.h"
#include "support/child.h"

namespace {

using vestra::testing::Finished;
using vestra::testing::run_tool;

const std::string kBin = VESTRA_BIN_DIR;

void must(const Finished& run, const std::string& what) {
    if (run.status != 0) throw std::runtime_error(what + " failed: " + run.err);
}

}  // namespace

int main(int argc, char** argv) {
    const long runs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 60;
    if (runs <= 0) {
        std::fprintf(stderr, "runs must be positive\n");
        return 2;
    }
    const vestra::bench::ScratchDir scratch("ctlstart");
    int rc = 0;
    try {
        const std::string machine = (scratch.path() / "machine").string();
        const std::vector<std::string> env{"VESTRA_MACHINE=" + machine};
        must(run_tool({kBin + "/vestra-machine", "init", machine}), "vestra-machine init");
        must(run_tool({kBin + "/vestractl", "--register", std::string(VESTRA_COMPONENT_BUILD_DIR) + "/vestra_m.so"}, env),
             "register");
        std::filesystem::create_directories(scratch.path() / "machine" / "drives" / "c" / "www");
        must(run_tool({kBin + "/vestractl", "vestra_m.host", "createsite", "1", "1", "s1", "Pa55-word", "", "", "s1.cn",
                       "example.com", "", "0", "0", "50", "C:\\www", "1", "", "", "", "1", "0", "", "4", "", "",
                       "Users", "1", ""},
                      env),
             "createsite");

        const std::vector<std::string> ctl{kBin + "/vestractl", "vestra_m.host", "username", "1"};
        const std::vector<std::string> plain{std::string(VESTRA_BENCH_DIR) + "/plain_site_lookup", "1"};
        for (const auto* program : {&ctl, &plain}) {
            const Finished run = run_tool(*program, env);
            must(run, program->front());
            if (run.out != "s1\n") throw std::runtime_error(program->front() + " printed " + run.out);
        }
        const auto [ctl_s, plain_s] = vestra::bench::medians_in_turns(
            static_cast<int>(runs), [&] { run_tool(ctl, env); }, [&] { run_tool(plain, env); });
        const double ctl_ms = ctl_s * 1e3, plain_ms = plain_s * 1e3;
        const double ratio = ctl_ms / plain_ms;
        std::printf("whole process: vestractl vestra_m.host username 1 vs a plain C look-up, %ld runs each\n", runs);
        std::printf("vestractl      : %8.2f ms (median)\n", ctl_ms);
        std::printf("plain C program: %8.2f ms (median)\n", plain_ms);
        std::printf("ratio vestractl/plain: %.3f (target under 2)\n", ratio);
        if (ratio >= 2) rc = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vestractl_start_bench: %s\n", e.what());
        rc = 2;
    }
    return rc;
}
