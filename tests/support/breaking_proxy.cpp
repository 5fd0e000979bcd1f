/*
 * The listener calls serve() for each accepted client; serve() opens its own loopback connection
 * upstream and relays both directions in one poll loop. Client bytes are collected until the
 * trigger text appears. After that, server bytes wait in held and are released either up to a byte
 * budget or one byte per interval. breaking_ is the only state shared across connections and
 * threads, and started_breaking() polls it every 10 ms.
 */
#include "support/breaking_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace vestra::testing {

namespace {

int connect_loopback(const std::string& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

}  // namespace

BreakingProxy::BreakingProxy(std::string upstream_port, Break how)
    : upstream_port_(std::move(upstream_port)), how_(std::move(how)), listener_([this](int fd) { serve(fd); }) {}

bool BreakingProxy::started_breaking(std::chrono::milliseconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!breaking_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return breaking_;
}

// Ends when either side ends the connection (the listener shuts the client's
// side down when it goes away).
void BreakingProxy::serve(int client) {
    const int server = connect_loopback(upstream_port_);
    // If the upstream can't be reached, the client is hung up at once.
    if (server < 0) return hang_up(client);
    std::string sent_by_client, held;  // held: the server's bytes not yet passed on
    bool triggered = false;
    size_t passed_after_trigger = 0;
    auto next_trickle = std::chrono::steady_clock::now();
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        int wait_ms = -1;
        // poll blocks indefinitely unless a trickle byte is pending; then it waits only until that
        // byte is due, clamped to 0 when overdue.
        if (triggered && !how_.cut_after && !held.empty())
            wait_ms = static_cast<int>(std::max<int64_t>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(next_trickle - std::chrono::steady_clock::now()).count()));
        if (poll(fds, 2, wait_ms) < 0) break;
        if (fds[0].revents) {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            if (!triggered) {
                sent_by_client.append(buffer, static_cast<size_t>(n));
                // Searching the accumulated text matches a trigger split across two reads;
                // collecting stops once triggered, but client bytes are still forwarded.
                if (sent_by_client.find(how_.trigger) != std::string::npos) triggered = breaking_ = true;
            }
            write_all(server, std::string(buffer, static_cast<size_t>(n)));
        }
        if (fds[1].revents) {
            const ssize_t n = recv(server, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            held.append(buffer, static_cast<size_t>(n));
        }
        // Before the trigger, server bytes pass straight through.
        if (!triggered) {
            write_all(client, held);
            held.clear();
        } else if (how_.cut_after) {
            // With cut_after 10 and 6 already passed, at most 4 held bytes go out; reaching 10
            // ends the loop and both sockets close.
            const size_t take = std::min(held.size(), *how_.cut_after - passed_after_trigger);
            write_all(client, held.substr(0, take));
            passed_after_trigger += take;
            held.erase(0, take);
            if (passed_after_trigger == *how_.cut_after) break;
        } else if (!held.empty() && std::chrono::steady_clock::now() >= next_trickle) {
            // Sends one byte, then schedules the next one trickle_every later.
            write_all(client, held.substr(0, 1));
            held.erase(0, 1);
            next_trickle = std::chrono::steady_clock::now() + how_.trickle_every;
        }
    }
    hang_up(client);
    close(server);
}

}  // namespace vestra::testing
