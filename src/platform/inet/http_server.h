#pragma once
// The receiving page's HTTP/1.1 server (Boost.Beast over Boost.Asio). Request heads
// are read in an event loop into buffers bounded by HeadLimits, each within a
// deadline for the whole head; only a complete GET head goes to a worker thread
// (worker_pool.h), so a slow, idle or kept connection holds no worker. A request
// is answered with one write (one packet with TCP_NODELAY). What is refused:
//   400  a malformed head, or a GET with Content-Length or Transfer-Encoding (the
//        connection closes: nothing after it is read as another request)
//   405  any method but GET
//   414  a request line beyond its limit; 431 a header line, the whole head or the
//        number of headers beyond theirs
//   503  every worker busy, or the client's address holds its most connections
//   408  (logged only) the head did not arrive within its deadline: closed unanswered
// After a refusal that closes, what the client still sends is read and dropped for
// a moment, so that it gets the answer rather than a reset.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vestra::platform::inet {

struct HeadLimits {
    size_t request_line = 64 * 1024;
    size_t header_line = 8 * 1024;
    size_t headers = 100;
    // The whole head, request line included.
    size_t head = 80 * 1024;
};

struct ServerSettings {
    HeadLimits limits;
    // From a connection's first byte wanted to its whole head; also the bound of
    // writing an answer.
    std::chrono::milliseconds head_wait{std::chrono::seconds(30)};
    // How long a kept connection may stay idle before its next request starts.
    std::chrono::milliseconds idle_wait{std::chrono::seconds(5)};
    size_t workers = 64;
    size_t connections_per_address = 512;
    size_t requests_per_connection = 1000;
};

struct Request {
    std::string_view target;
    const std::string& peer;  // the TCP peer's address
    std::chrono::steady_clock::time_point started;  // when its head began to be read
};

struct Reply {
    int status = 200;
    std::string body;
    std::string content_type = "text/html";
    std::vector<std::pair<std::string, std::string>> headers;
};

class HttpServer {
public:
    // Runs on a worker thread, one request at a time per connection.
    using Handler = std::function<Reply(const Request&)>;
    // Told of each request refused before it reached the handler (target empty
    // when none was read).
    using Refused = std::function<void(const std::string& peer, std::string_view target, int status)>;

    HttpServer(ServerSettings settings, Handler handler, Refused refused = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds an IPv4 or IPv6 address (or a name, its first address) and port (0: any
    // free one); returns the port, or -1 when it cannot listen there.
    int bind(const std::string& address, int port);
    // Serves on this thread and a few more until stop().
    void run();
    // From any thread: stops accepting, ends the loop, waits for running requests.
    void stop();

    struct Impl;  // defined where its connections are

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vestra::platform::inet
