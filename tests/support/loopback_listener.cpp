/*
 * Binds a TCP listener; a single acceptor thread polls it and hands each accepted descriptor to
 * the serve function on a new thread. The descriptor and thread are recorded under mutex_, and the
 * accepted count is signalled. The destructor first stops the acceptor, so no new threads appear.
 * It then shuts down open connections so serve functions blocked in recv return, joins them, and
 * only then closes the descriptors.
 */
#include "support/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <stdexcept>

namespace vestra::testing {

LoopbackListener::LoopbackListener(Serve serve) : LoopbackListener(std::move(serve), "127.0.0.1", 0) {}

LoopbackListener::LoopbackListener(Serve serve, const std::string& address, int port)
    : serve_(std::move(serve)), address_(address) {
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port));
    // Port 0 lets the kernel choose; getsockname then reads the chosen port back into `at`.
    socklen_t length = sizeof at;
    if (listen_fd_ < 0 || inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1 ||
        bind(listen_fd_, reinterpret_cast<sockaddr*>(&at), length) != 0 || listen(listen_fd_, 64) != 0 ||
        getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        if (listen_fd_ >= 0) close(listen_fd_);
        throw std::runtime_error("no loopback listener on " + address + ":" + std::to_string(port));
    }
    port_ = ntohs(at.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
}

std::unique_ptr<LoopbackListener> LoopbackListener::on_own_address(const Serve& serve, int port) {
    std::mt19937 pick(std::random_device{}());
    std::uniform_int_distribution<int> part(1, 254);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string address = "127." + std::to_string(part(pick)) + "." + std::to_string(part(pick)) + "." +
                                    std::to_string(part(pick));
        try {
            return std::make_unique<LoopbackListener>(serve, address, port);
        } catch (const std::runtime_error&) {
        }
    }
    throw std::runtime_error("no loopback address to listen on port " + std::to_string(port));
}

bool LoopbackListener::wait_accepted(int count) {
    std::unique_lock lock(mutex_);
    return accepted_changed_.wait_for(lock, std::chrono::seconds(30), [&] { return accepted_ >= count; });
}

LoopbackListener::~LoopbackListener() {
    stopping_ = true;
    acceptor_.join();
    {
        std::lock_guard lock(mutex_);
        // Shut down rather than closed, so the descriptor numbers stay valid and unreused until
        // the serving threads have been joined.
        for (int fd : fds_) shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& thread : threads_) thread.join();
    for (int fd : fds_) close(fd);
    close(listen_fd_);
}

void LoopbackListener::accept_loop() {
    while (!stopping_) {
        pollfd waiting{listen_fd_, POLLIN, 0};
        // The 50 ms poll bound is how quickly stopping_ is noticed; a blocking accept would keep
        // the destructor's join waiting.
        if (poll(&waiting, 1, 50) <= 0) continue;
        const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        ++accepted_;
        accepted_changed_.notify_all();
        fds_.push_back(fd);
        threads_.emplace_back([this, fd] { serve_(fd); });
    }
}

void stay_silent(int fd) {
    char buffer[4096];
    while (recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
}

bool read_exactly(int fd, void* buffer, size_t size) {
    auto* at = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t got = recv(fd, at, size, 0);
        // Zero means the peer closed and a negative value an error; both end the read as failed.
        if (got <= 0) return false;
        at += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

void write_all(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

void hang_up(int fd) { shutdown(fd, SHUT_RDWR); }

}  // namespace vestra::testing
