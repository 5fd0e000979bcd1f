// Forwarded testconn round trips (the master's call, forwarded to vestra-page)
// against plain GETs of the same page URL, both on a kept connection, in one run:
// the median of each, calls made in turns. The ratio is the master's own overhead
// over the bare round trip (target: under 1.1).
// Usage: forward_roundtrip_bench [round trips of each kind, default 10000]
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
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 10000;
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
    const auto [median_plain, median_forward] = bench::medians_in_turns(rounds, plain, forwarded);
    std::printf("plain GET:          %8.1f us a round trip\n", median_plain * 1e6);
    std::printf("forwarded testconn: %8.1f us a round trip\n", median_forward * 1e6);
    std::printf("ratio (forwarded time / plain time): %.3f (target under 1.1)\n", median_forward / median_plain);
    return 0;
}
