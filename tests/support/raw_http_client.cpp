/*
 * A blocking loopback HTTP/1.1 client over one TCP socket. send writes raw bytes; answer reads one
 * reply into head and body. Bytes read past a reply stay in pending_ for the next answer, so
 * pipelined replies are split apart. Every read and write is bounded by read_bound through socket
 * timeouts, so a silent server gives a failed read instead of a hang.
 */
#include "support/raw_http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace vestra::testing {

RawHttpClient::RawHttpClient(int port, const std::string& source, std::chrono::milliseconds read_bound) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("no socket");
    const auto ms = read_bound.count();
    // For example, 1500 ms becomes 1 s and 500000 microseconds.
    timeval bound{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (!source.empty()) {
        // The port is still 0 here, so binding fixes only the local address, such as a 127.x.y.z
        // the server should see, and the kernel picks the port.
        inet_pton(AF_INET, source.c_str(), &address.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            throw std::runtime_error("cannot bind " + source);
        }
    }
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        throw std::runtime_error("cannot connect to port " + std::to_string(port));
    }
}

RawHttpClient::~RawHttpClient() { ::close(fd_); }

bool RawHttpClient::send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::optional<RawHttpClient::Reply> RawHttpClient::get(const std::string& target) {
    if (!send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) return std::nullopt;
    return answer();
}

bool RawHttpClient::read_more() {
    char buffer[16 * 1024];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<size_t>(n));
    return true;
}

std::optional<RawHttpClient::Reply> RawHttpClient::answer() {
    while (pending_.find("\r\n\r\n") == std::string::npos)
        if (!read_more()) return std::nullopt;
    const size_t head_end = pending_.find("\r\n\r\n") + 4;
    Reply reply;
    reply.head = pending_.substr(0, head_end);
    // The status code starts at offset 9 of "HTTP/1.1 200 "; 12 bytes is the shortest head holding
    // all three status digits.
    if (reply.head.rfind("HTTP/1.", 0) != 0 || reply.head.size() < 12) return std::nullopt;
    reply.status = std::atoi(reply.head.c_str() + 9);
    size_t length = 0;
    // Only these two spellings with one space are recognised; both names are 16 bytes long.
    // Without the header the body length stays 0.
    for (const char* name : {"Content-Length: ", "content-length: "})
        if (const auto at = reply.head.find(name); at != std::string::npos)
            length = std::strtoul(reply.head.c_str() + at + 16, nullptr, 10);
    while (pending_.size() < head_end + length)
        if (!read_more()) return std::nullopt;
    reply.body = pending_.substr(head_end, length);
    pending_.erase(0, head_end + length);
    return reply;
}

bool RawHttpClient::closed_by_server() {
    // An answer comes before the end; a server that keeps sending is no closing one.
    for (int reads = 0; reads < 1000; ++reads) {
        char buffer[16 * 1024];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n == 0) return true;
        if (n < 0) return errno == ECONNRESET;
    }
    return false;
}

}  // namespace vestra::testing
