// Round trips of testconn through vestra-page (access check, vestra_c's member)
// against a 404 of the same server, on one kept connection, in one run: the median
// of each, calls made in turns. The ratio is the page's own cost over the bare HTTP
// round trip (target: under 1.5).
// Usage: page_roundtrip_bench [round trips of each kind, default 10000]
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "bench/support/controlled_page.h"
#include "bench/support/timing.h"
#include "platform/inet/http_get.h"

using namespace vestra;

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 10000;
    bench::ControlledPage page;
    const std::string testconn_url = page.url("/testconn.asp?vestrahost=t_" + page.digest());
    const std::string missing_url = page.url("/none");

    auto testconn = [&] {
        if (platform::inet::http_get(testconn_url) != "1") throw std::runtime_error("testconn failed");
    };
    auto missing = [&] {
        if (platform::inet::http_get(missing_url) != "not found") throw std::runtime_error("the 404 was not the page's");
    };
    const auto [median_missing, median_testconn] = bench::medians_in_turns(rounds, missing, testconn);
    std::printf("404 of the page:      %8.1f us a round trip\n", median_missing * 1e6);
    std::printf("testconn on the page: %8.1f us a round trip\n", median_testconn * 1e6);
    std::printf("ratio (testconn time / 404 time): %.3f (target under 1.5)\n", median_testconn / median_missing);
    return 0;
}
