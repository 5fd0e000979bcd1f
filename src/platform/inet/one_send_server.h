#pragma once
// An HTTP server that sends each answer with one send, so that with TCP_NODELAY
// it leaves as one packet. The library writes an answer's headers and its body
// with a send each; here a connection's writes are gathered and sent when the
// request has been answered, or before the server reads again (a "100 Continue"
// goes out before the body it asks for is awaited). No answer waits on a timer.
// Header only: only the processes that serve HTTP link the library.
#include <httplib.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace vestra::platform::inet {

class OneSendServer : public httplib::Server {
private:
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

    bool process_and_close_socket(socket_t sock) override {
        bool ok = false;
        {
            Connection connection(sock, *this);
            size_t left = keep_alive_max_count_;
            while (left > 0 &&
                   connection.next_request(keep_alive_timeout_sec_, [this] { return svr_sock_ == INVALID_SOCKET; })) {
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
