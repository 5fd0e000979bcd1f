// Forwarded testconn round trips (the master's call, forwarded to vestra-page)
// against plain GETs of the same page URL, in one run: the master's own overhead
// over the bare round trip (target: ratio under 1.1). Both keep their connection.
// Usage: forward_roundtrip_bench [round trips per trial, default 3000]
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/controlled_page.h"
#include "bench/support/timing.h"
#include "host/host_object.h"
#include "platform/inet/http_get.h"
#include "platform/machine/machine.h"

using namespace vestra;

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3000;
    bench::ControlledPage page;
    auto machine = platform::machine::Machine::open(page.dir() / "machine");
    host::HostObject master(frame::Build::master, page.dir(), machine);
    const std::string url = page.url("/testconn.asp?vestrahost=t_" + page.digest());

    auto forwarded = [&] {
        std::vector<base::Variant> args{base::Variant("127.0.0.1"), base::Variant(std::string(page.password)),
                                        base::Variant("asp"), base::Variant(page.port())};
        if (base::to_text(master.invoke("testconn", args).value) != "1") throw std::runtime_error("forward failed");
    };
    auto plain = [&] {
        if (platform::inet::http_get(url) != "1") throw std::runtime_error("plain GET failed");
    };
    const auto [best_plain, best_forward] = bench::best_in_turns(5, rounds, plain, forwarded);
    std::printf("plain GET:          %8.1f us a round trip\n", best_plain / rounds * 1e6);
    std::printf("forwarded testconn: %8.1f us a round trip\n", best_forward / rounds * 1e6);
    std::printf("ratio (forwarded time / plain time): %.3f (target under 1.1)\n", best_forward / best_plain);
    return 0;
}
