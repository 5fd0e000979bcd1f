#pragma once
// A loopback TCP listener for tests of database clients: each accepted
// connection is served on its own thread by the given function; connections
// still open are shut down when the listener goes away.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vestra::testing {

class LoopbackListener {
public:
    using Serve = std::function<void(int fd)>;
    explicit LoopbackListener(Serve serve);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    std::string port() const { return std::to_string(port_); }
    int accepted() const { return accepted_; }

private:
    void accept_loop();

    Serve serve_;
    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<int> accepted_{0};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<int> fds_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

// Reads whatever comes and never answers, until the peer or the listener ends.
void stay_silent(int fd);
// Reads exactly `size` bytes; false when the connection ends first.
bool read_exactly(int fd, void* buffer, size_t size);
void write_all(int fd, const std::string& bytes);
// Ends the connection at once, so the peer stops waiting.
void hang_up(int fd);

}  // namespace vestra::testing
