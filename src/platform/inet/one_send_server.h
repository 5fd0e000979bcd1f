#pragma once
// An HTTP server that sends each answer with one send, so that with TCP_NODELAY
// it leaves as one packet. The library writes an answer's headers and its body
// with a send each; here a connection's writes are gathered and sent when the
// request has been answered, or before the server reads again (a "100 Continue"
// goes out before the body it asks for is awaited). No answer waits on a timer.
// Connections are served by worker threads added as they come, up to a most; one
// beyond them is answered 503 at once, never queued.
// Header only: only the processes that serve HTTP link the library.
#include <httplib.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "platform/inet/worker_pool.h"

namespace vestra::platform::inet {

class OneSendServer : public httplib::Server {
public:
    // At most `most` connections are served at once (a kept connection holds its
    // worker while it waits for its next request).
    void set_most_workers(size_t most) {
        new_task_queue = [most] { return new Workers(most); };
    }
    // Told of each connection turned away: the peer's address and the request
    // target (empty when none arrived in time).
    std::function<void(const std::string& peer, const std::string& target)> on_turned_away;
    // When the request this thread serves began to arrive.
    static std::chrono::steady_clock::time_point request_start() { return request_start_; }

private:
    // How a connection handed to this thread is dealt with.
    enum class Turn { serve, answer_busy, close };
    static inline thread_local Turn turn_ = Turn::serve;
    static inline thread_local std::chrono::steady_clock::time_point request_start_;

    // A few threads answer the connections turned away; beyond them one is closed.
    static constexpr size_t kTurningAway = 4;
    // How long a turned-away client has to send its request head.
    static constexpr int kTurnAwayReadMs = 1000;

    class Workers : public httplib::TaskQueue {
    public:
        explicit Workers(size_t most) : serving_(most), turning_away_(kTurningAway) {}
        void enqueue(std::function<void()> fn) override {
            if (serving_.try_run(fn)) return;
            if (turning_away_.try_run([fn] {
                    turn_ = Turn::answer_busy;
                    fn();
                    turn_ = Turn::serve;
                }))
                return;
            turn_ = Turn::close;
            fn();
            turn_ = Turn::serve;
        }
        void shutdown() override {
            serving_.shutdown();
            turning_away_.shutdown();
        }

    private:
        WorkerPool serving_;
        WorkerPool turning_away_;
    };

    // Writes above this size go out at once rather than pile up.
    static constexpr size_t kMostGathered = 64 * 1024;
    // How often an idle kept connection looks whether the server stopped.
    static constexpr int kIdleSliceMs = 50;

    class Connection : public httplib::Stream {
    public:
        Connection(int sock, const OneSendServer& server)
            : sock_(sock),
              read_ms_(ms(server.read_timeout_sec_, server.read_timeout_usec_)),
              write_ms_(ms(server.write_timeout_sec_, server.write_timeout_usec_)) {}

        bool is_readable() const override { return at_ < in_.size() || wait(POLLIN, read_ms_); }
        bool is_writable() const override { return wait(POLLOUT, write_ms_); }

        ssize_t read(char* ptr, size_t size) override {
            if (!flush()) return -1;
            if (at_ == in_.size()) {
                if (!wait(POLLIN, read_ms_)) return -1;
                in_.resize(4096);
                at_ = 0;
                const ssize_t n = receive(in_.data(), in_.size());
                in_.resize(n > 0 ? static_cast<size_t>(n) : 0);
                if (n <= 0) return n;
            }
            const size_t n = std::min(size, in_.size() - at_);
            std::memcpy(ptr, in_.data() + at_, n);
            at_ += n;
            return static_cast<ssize_t>(n);
        }

        ssize_t write(const char* ptr, size_t size) override {
            out_.append(ptr, size);
            if (out_.size() > kMostGathered && !flush()) return -1;
            return static_cast<ssize_t>(size);
        }

        void get_remote_ip_and_port(std::string& ip, int& port) const override {
            address_of(::getpeername, ip, port);
        }
        void get_local_ip_and_port(std::string& ip, int& port) const override {
            address_of(::getsockname, ip, port);
        }
        socket_t socket() const override { return sock_; }

        // Sends what was gathered; false when the peer cannot take it in time.
        bool flush() {
            size_t sent = 0;
            while (sent < out_.size()) {
                if (!wait(POLLOUT, write_ms_)) return false;
                const ssize_t n = ::send(sock_, out_.data() + sent, out_.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
                if (n <= 0) return false;
                sent += static_cast<size_t>(n);
            }
            out_.clear();
            return true;
        }

        // True once a next request starts within `idle_sec`; false when the peer
        // is gone, the time is out or the server stopped.
        template <typename Stopped>
        bool next_request(time_t idle_sec, Stopped stopped) const {
            if (at_ < in_.size()) return true;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(idle_sec);
            while (!stopped()) {
                pollfd p{sock_, POLLIN, 0};
                const int n = ::poll(&p, 1, kIdleSliceMs);
                if (n > 0) return true;
                if (n < 0 && errno != EINTR) return false;
                if (std::chrono::steady_clock::now() > until) return false;
            }
            return false;
        }

    private:
        static int ms(time_t sec, time_t usec) { return static_cast<int>(sec * 1000 + usec / 1000); }

        bool wait(short events, int timeout_ms) const {
            pollfd p{sock_, events, 0};
            for (;;) {
                const int n = ::poll(&p, 1, timeout_ms);
                if (n < 0 && errno == EINTR) continue;
                return n > 0;
            }
        }

        ssize_t receive(char* ptr, size_t size) const {
            for (;;) {
                const ssize_t n = ::recv(sock_, ptr, size, 0);
                if (n < 0 && errno == EINTR) continue;
                return n;
            }
        }

        template <typename Name>
        void address_of(Name name, std::string& ip, int& port) const {
            sockaddr_storage address{};
            socklen_t length = sizeof address;
            if (name(sock_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
            char host[NI_MAXHOST];
            char service[NI_MAXSERV];
            if (::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service,
                              sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
                return;
            ip = host;
            port = std::atoi(service);
        }

        int sock_;
        int read_ms_;
        int write_ms_;
        std::string in_;
        size_t at_ = 0;
        std::string out_;
    };

    // Reads the request head for a while, then answers 503 and closes.
    void answer_busy(socket_t sock) {
        std::string head;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTurnAwayReadMs);
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 8192) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd p{sock, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[2048];
            const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            head.append(buffer, static_cast<size_t>(n));
        }
        static constexpr std::string_view busy =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n"
            "Retry-After: 1\r\nConnection: close\r\n\r\nbusy";
        ::send(sock, busy.data(), busy.size(), MSG_NOSIGNAL);
        if (on_turned_away) {
            std::string ip;
            int port = 0;
            Connection(sock, *this).get_remote_ip_and_port(ip, port);
            const auto line_end = std::min(head.find("\r\n"), head.size());
            const auto from = std::min(head.find(' '), line_end);
            const auto to = std::min(head.find(' ', from + 1), line_end);
            on_turned_away(ip, from < to ? head.substr(from + 1, to - from - 1) : std::string());
        }
    }

    bool process_and_close_socket(socket_t sock) override {
        bool ok = false;
        if (turn_ != Turn::serve) {
            if (turn_ == Turn::answer_busy) answer_busy(sock);
            ::shutdown(sock, SHUT_RDWR);
            ::close(sock);
            return false;
        }
        {
            Connection connection(sock, *this);
            size_t left = keep_alive_max_count_;
            while (left > 0 &&
                   connection.next_request(keep_alive_timeout_sec_, [this] { return svr_sock_ == INVALID_SOCKET; })) {
                request_start_ = std::chrono::steady_clock::now();
                bool closed = false;
                ok = process_request(connection, left == 1, closed, nullptr);
                ok = connection.flush() && ok;
                if (!ok || closed) break;
                --left;
            }
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }
};

}  // namespace vestra::platform::inet
