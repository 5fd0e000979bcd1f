#pragma once
// A loopback TCP listener for tests of clients (database drivers, fetches): each
// accepted connection is served on its own thread by the given function;
// connections still open are shut down when the listener goes away.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vestra::testing {

class LoopbackListener {
public:
    using Serve = std::function<void(int fd)>;
    // On 127.0.0.1, any free port.
    explicit LoopbackListener(Serve serve);
    // On `address`:`port`; raises std::runtime_error when it cannot listen there.
    LoopbackListener(Serve serve, const std::string& address, int port);
    // On `port` of a 127.x.y.z address of its own, so that tests running at once
    // keep apart on a fixed port (a member that fetches port 80).
    static std::unique_ptr<LoopbackListener> on_own_address(const Serve& serve, int port);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    std::string port() const { return std::to_string(port_); }
    const std::string& address() const { return address_; }
    int accepted() const { return accepted_; }
    // Waits until `count` connections have been accepted; false after a generous while.
    bool wait_accepted(int count);

private:
    void accept_loop();

    Serve serve_;
    std::string address_;
    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<int> accepted_{0};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable accepted_changed_;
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
