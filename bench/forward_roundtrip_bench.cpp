// Forwarded testconn round trips against plain GETs of the same page, in one run:
// the frame's overhead over the bare round trip (target: ratio under 1.2).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/host_object.h"
#include "platform/inet/http_get.h"
#include "platform/machine/machine.h"
#include "frame/forward.h"
#include "support/child.h"

namespace fs = std::filesystem;
using namespace vestra;

namespace {

const std::string kBin = VESTRA_BIN_DIR;

double seconds_for(int rounds, const auto& once) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) once();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
    char pattern[] = "/tmp/vestra-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path dir = pattern;
    const fs::path component = dir / "controlled";
    fs::create_directories(component);
    fs::copy_file(fs::path(VESTRA_COMPONENT_BUILD_DIR) / "vestra_c.so", component / "vestra_c.so");
    const std::string env = "VESTRA_MACHINE=" + (dir / "machine").string();
    testing::run_tool({kBin + "/vestra-machine", "init", (dir / "machine").string()});
    testing::run_tool({kBin + "/vestractl", "--register", (component / "vestra_c.so").string()}, {env});

    auto machine = platform::machine::Machine::open(dir / "machine");
    host::HostObject master(frame::Build::master, dir, machine);
    frame::Session session(frame::Build::master, dir, machine);
    std::ofstream(component / "pi_config.ini") << "&" << frame::access_digest(session, "pw") << "&All_IP";

    int status = 1;
    {
        testing::Background page({kBin + "/vestra-page", "--listen", "127.0.0.1:0"}, {env});
        const std::string port = page.first_line().substr(page.first_line().rfind(':') + 1);
        const std::string url = "http://127.0.0.1:" + port + "/testconn.asp?vestrahost=t_" +
                                frame::access_digest(session, "pw");
        auto forwarded = [&] {
            std::vector<base::Variant> args{base::Variant("127.0.0.1"), base::Variant("pw"), base::Variant("asp"),
                                            base::Variant(port)};
            if (base::to_text(master.invoke("testconn", args).value) != "1") throw std::runtime_error("forward failed");
        };
        auto plain = [&] {
            if (platform::inet::http_get(url) != "1") throw std::runtime_error("plain GET failed");
        };
        for (int i = 0; i < 50; ++i) forwarded(), plain();  // warm up both paths
        double best_forward = 1e9, best_plain = 1e9;
        for (int trial = 0; trial < 3; ++trial) {
            best_plain = std::min(best_plain, seconds_for(rounds, plain));
            best_forward = std::min(best_forward, seconds_for(rounds, forwarded));
        }
        std::printf("plain GET:          %8.0f round trips/s\n", rounds / best_plain);
        std::printf("forwarded testconn: %8.0f round trips/s\n", rounds / best_forward);
        const double ratio = best_forward / best_plain;
        std::printf("ratio (forwarded time / plain time): %.3f (target under 1.2)\n", ratio);
        status = 0;
    }
    fs::remove_all(dir);
    return status;
}
