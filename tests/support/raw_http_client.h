#pragma once
// A plain HTTP/1.1 client on one loopback socket, for tests of how a server
// handles exactly the bytes it is sent: it never reconnects, and every read ends
// within a bound, so a server that never answers fails the test instead of
// hanging it.
#include <chrono>
#include <optional>
#include <string>

namespace vestra::testing {

class RawHttpClient {
public:
    struct Reply {
        int status = 0;
        std::string head, body;
    };

    // Connects to 127.0.0.1:`port`, from `source` (another 127.x.y.z stands for
    // another client) when given; raises std::runtime_error when it cannot.
    explicit RawHttpClient(int port, const std::string& source = "",
                           std::chrono::milliseconds read_bound = std::chrono::seconds(20));
    ~RawHttpClient();
    RawHttpClient(const RawHttpClient&) = delete;
    RawHttpClient& operator=(const RawHttpClient&) = delete;

    // False when the server no longer takes what is sent.
    bool send(const std::string& bytes);
    // "GET target HTTP/1.1" with a Host header, then its answer.
    std::optional<Reply> get(const std::string& target);
    // The next whole answer (a Content-Length body); nullopt when the connection
    // ends or nothing comes within the read bound.
    std::optional<Reply> answer();
    // True once the server has closed the connection (end of stream or reset)
    // within the read bound; what arrives before is dropped.
    bool closed_by_server();

    int fd() const { return fd_; }

private:
    bool read_more();

    int fd_ = -1;
    std::string pending_;
};

}  // namespace vestra::testing
