// vestra-page under load, in two figures:
//  1. good testconn requests answered while 300 connections send half a request
//     head and stop, and 3 send a request line that never ends: the share
//     answered (goal 100%) and the page's peak RSS against its idle RSS (goal
//     under 2x);
//  2. testconn throughput on kept connections, 8 clients against 1 (goal at
//     least 3 on 8 cores).
// Usage: page_load_bench [good requests, default 1000] [seconds of each throughput run, default 3]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/controlled_page.h"
#include "platform/inet/http_get.h"
#include "support/raw_http_client.h"

using namespace vestra;

namespace {

// A figure of /proc/PID/status in kB ("VmRSS", "VmHWM").
long status_kb(int pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    throw std::runtime_error("no " + key + " for process " + std::to_string(pid));
}

// Requests answered "1" per second by `clients` threads, each on its own kept connection.
double throughput(const std::string& url, int clients, std::chrono::seconds run) {
    std::atomic<long> answered{0};
    std::atomic<bool> failed{false};
    const auto until = std::chrono::steady_clock::now() + run;
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&] {
            while (std::chrono::steady_clock::now() < until) {
                if (platform::inet::http_get(url) != "1") failed = true;
                else ++answered;
            }
        });
    for (std::thread& t : threads) t.join();
    if (failed) throw std::runtime_error("a testconn failed during the throughput run");
    return static_cast<double>(answered) / static_cast<double>(run.count());
}

}  // namespace

int main(int argc, char** argv) {
    const int good = argc > 1 ? std::atoi(argv[1]) : 1000;
    const std::chrono::seconds run(argc > 2 ? std::atoi(argv[2]) : 3);
    bench::ControlledPage page;
    const int port = std::stoi(page.port());
    const std::string url = page.url("/testconn.asp?vestrahost=t_" + page.digest());
    if (platform::inet::http_get(url) != "1") throw std::runtime_error("testconn failed");
    const long idle_kb = status_kb(page.page_pid(), "VmRSS");

    // Half heads from one client address, never-ending lines from another.
    std::vector<std::unique_ptr<testing::RawHttpClient>> slow;
    for (int i = 0; i < 300; ++i) {
        slow.push_back(std::make_unique<testing::RawHttpClient>(port, "127.0.0.2"));
        slow.back()->send("GET /testconn.asp?vestrahost=t_" + page.digest() + " HTTP/1.1\r\nHost: x\r\nX-Pad: ");
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> endless;
    for (int i = 0; i < 3; ++i)
        endless.emplace_back([&] {
            // A fresh connection each time the page refuses the line.
            while (!stop) {
                testing::RawHttpClient line(port, "127.0.0.3", std::chrono::seconds(5));
                line.send("GET /");
                const std::string chunk(64 * 1024, 'a');
                while (!stop && line.send(chunk)) {
                }
            }
        });
    int answered = 0;
    for (int i = 0; i < good; ++i)
        if (platform::inet::http_get(url) == "1") ++answered;
    stop = true;
    for (std::thread& t : endless) t.join();
    const long peak_kb = status_kb(page.page_pid(), "VmHWM");
    slow.clear();

    std::printf("good testconn answered beside 300 half heads and 3 endless lines: %d of %d (%.1f%%, goal 100%%)\n",
                answered, good, 100.0 * answered / good);
    std::printf("page RSS: idle %ld kB, peak %ld kB, ratio %.2f (goal under 2)\n", idle_kb, peak_kb,
                static_cast<double>(peak_kb) / static_cast<double>(idle_kb));
    const double one = throughput(url, 1, run);
    const double eight = throughput(url, 8, run);
    std::printf("testconn on kept connections: 1 client %.0f/s, 8 clients %.0f/s, ratio %.2f (goal at least 3 on 8 cores)\n",
                one, eight, eight / one);
    return 0;
}
