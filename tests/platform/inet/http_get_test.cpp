#include "platform/inet/http_get.h"
#include "platform/inet/exclusive_port.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "support/temp_machine.h"

namespace vestra::platform::inet {
namespace {

std::string percent_decode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A loopback HTTP server in its own thread that records the raw target of each request.
class LoopbackServer {
public:
    // port 0 takes any free port; started() is false when the port cannot be bound.
    // The client keeps its connection; an idle one is closed after `keep_alive_seconds`
    // (0: at once), and stop() waits that long for it.
    explicit LoopbackServer(int port = 0, time_t keep_alive_seconds = 0) {
        server_.set_keep_alive_timeout(keep_alive_seconds);
        // The logger also sees requests the server refuses as malformed (httplib answers
        // 400 to a second "?" in the target), but runs after the answer is sent.
        server_.set_logger([this](const httplib::Request& req, const httplib::Response&) {
            {
                std::lock_guard lock(mutex_);
                targets_.push_back(req.target);
                peer_ports_.push_back(req.remote_port);
                agent_ = req.get_header_value("User-Agent");
            }
            logged_.notify_all();
        });
        server_.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
            if (req.path.rfind("/echo", 0) != 0) return httplib::Server::HandlerResponse::Unhandled;
            res.set_content("ok", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        });
        server_.Get("/plain", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no page \xD2\xB3", "text/html");
        });
        server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/plain");
        });
        server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/loop");
        });
        // "1", then a byte every 100 ms for half a minute: never slow enough for a
        // low-speed limit, never done for a caller that waits for the end.
        server_.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            res.set_chunked_content_provider("text/plain", [until](size_t offset, httplib::DataSink& sink) {
                if (offset > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (std::chrono::steady_clock::now() > until) {
                    sink.done();
                    return true;
                }
                return sink.write(offset == 0 ? "1" : " ", 1);
            });
        });
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        server_.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(10000, "text/plain",
                                     [](size_t, size_t, httplib::DataSink& sink) {
                                         sink.write("-19", 3);
                                         return false;  // drops the connection mid-body
                                     });
        });
        server_.Get("/big", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(big_body(), "application/octet-stream");
        });

        server_.set_socket_options(vestra::platform::inet::exclusive_port_options);
        if (port == 0) {
            port_ = server_.bind_to_any_port("127.0.0.1");
        } else if (server_.bind_to_port("127.0.0.1", port)) {
            port_ = port;
        }
        if (port_ <= 0) return;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~LoopbackServer() {
        if (!thread_.joinable()) return;
        server_.stop();
        thread_.join();
    }

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Targets of the requests served since the last call, oldest first.
    std::vector<std::string> take_targets(size_t expected) {
        std::unique_lock lock(mutex_);
        logged_.wait_for(lock, std::chrono::seconds(5), [&] { return targets_.size() >= expected; });
        return std::exchange(targets_, {});
    }
    // The client ports of the requests served so far: one per connection.
    std::vector<int> peer_ports() {
        std::lock_guard lock(mutex_);
        return peer_ports_;
    }
    std::string agent() {
        std::lock_guard lock(mutex_);
        return agent_;
    }

    // 1 MiB of double-byte characters at an odd stride, so characters straddle every
    // buffer boundary the transport may use.
    static const std::string& big_body() {
        static const std::string body = [] {
            const std::string unit = "\xD6\xD0\xCE\xC4x";
            std::string b;
            while (b.size() < (1u << 20)) b += unit;
            b.resize(1u << 20);
            return b;
        }();
        return body;
    }

private:
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable logged_;
    std::vector<std::string> targets_;
    std::vector<int> peer_ports_;
    std::string agent_;
};

// A TCP socket bound to a free port of 127.0.0.1 (-1 when that fails), and its port.
int loopback_socket(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

class HttpGetTest : public ::testing::Test {
protected:
    LoopbackServer server_;
};

TEST_F(HttpGetTest, ReturnsBodyWhateverTheStatus) {
    ASSERT_TRUE(server_.started());
    EXPECT_EQ(http_get(server_.base() + "/plain"), "hello");
    server_.take_targets(1);
    EXPECT_EQ(server_.agent(), "vestra");
    EXPECT_EQ(http_get(server_.base() + "/missing"), "no page \xD2\xB3");
}

TEST_F(HttpGetTest, FollowsRedirectsUpToTen) {
    ASSERT_TRUE(server_.started());
    EXPECT_EQ(http_get(server_.base() + "/moved"), "hello");
    EXPECT_EQ(server_.take_targets(2), (std::vector<std::string>{"/moved", "/plain"}));
    EXPECT_EQ(http_get(server_.base() + "/loop"), std::nullopt);
    EXPECT_EQ(server_.take_targets(11), std::vector<std::string>(11, "/loop"));
}

// A server that keeps sending a little never holds the caller past its wait.
TEST_F(HttpGetTest, AFetchEndsWithinItsWait) {
    ASSERT_TRUE(server_.started());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(http_get(server_.base() + "/trickle", std::chrono::seconds(1)), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(http_get(server_.base() + "/plain", std::chrono::seconds(1)), "hello");
}

TEST_F(HttpGetTest, LargeDoubleByteBodyComesBackByteExact) {
    ASSERT_TRUE(server_.started());
    const auto body = http_get(server_.base() + "/big");
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(body->size(), LoopbackServer::big_body().size());
    EXPECT_TRUE(*body == LoopbackServer::big_body());
}

TEST_F(HttpGetTest, RawBytesArriveEncodedOnlyWhereNeeded) {
    ASSERT_TRUE(server_.started());
    struct Case {
        std::string sent;      // path and query as the caller built them
        std::string on_wire;   // request target the server must see
        bool decodes_back;     // whether decoding the target gives back what was sent
    };
    const Case cases[] = {
        {"/echo.asp?vestrahost=a b_d&e=f", "/echo.asp?vestrahost=a%20b_d&e=f", true},
        {"/echo.asp?vestrahost=a b#c_d&e=f", "/echo.asp?vestrahost=a%20b", false},  // the fragment stays home
        {"/echo.asp?q=%41%2B+1_100%", "/echo.asp?q=%41%2B+1_100%", false},       // never encoded twice
        {"/echo.asp?vestrahost=1?x=1", "/echo.asp?vestrahost=1%3Fx=1", true},      // a second "?" goes encoded
        {"/echo.asp?vestrahost=\xD6\xD0\xCE\xC4_1", "/echo.asp?vestrahost=%D6%D0%CE%C4_1", true},
        {"/echo.asp?vestrahost=\x01\t\x7f\"<>\\^`{|}[]",
         "/echo.asp?vestrahost=%01%09%7F%22%3C%3E%5C%5E%60%7B%7C%7D%5B%5D", true},
        {"/echo/../x/./y?v=~!$'()*,;:@", "/echo/../x/./y?v=~!$'()*,;:@", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        // Whether the test server accepts the target is its own affair; what arrived counts.
        EXPECT_TRUE(http_get(server_.base() + c.sent).has_value());
        const auto targets = server_.take_targets(1);
        ASSERT_EQ(targets.size(), 1u);
        EXPECT_EQ(targets[0], c.on_wire);
        if (c.decodes_back) {
            EXPECT_EQ(percent_decode(targets[0]), c.sent);
        }
    }
}

TEST_F(HttpGetTest, OnlyHttpIsFetched) {
    ASSERT_TRUE(server_.started());
    EXPECT_EQ(http_get("file:///etc/hostname"), std::nullopt);
    EXPECT_EQ(http_get(server_.base() + "/to-file"), std::nullopt);
    EXPECT_EQ(http_get("127.0.0.1:" + std::to_string(server_.port()) + "/plain"), std::nullopt);
}

class HttpFetchTest : public testing::TempMachine {
protected:
    LoopbackServer server_;
};

TEST_F(HttpFetchTest, AnAnswerPastItsMostBytesIsAFailure) {
    ASSERT_TRUE(server_.started());
    const size_t size = LoopbackServer::big_body().size();
    for (const size_t most : {size - 1, size}) {
        const Fetched fetched =
            http_fetch(*machine, server_.base() + "/big", FetchRules{std::chrono::seconds(20), true, {}, most});
        EXPECT_EQ(fetched.end, most < size ? FetchEnd::failed : FetchEnd::answered) << most;
        EXPECT_EQ(fetched.answer.body.size(), most < size ? 0 : size) << most;
    }
}

TEST_F(HttpGetTest, BodyCutOffPartWayIsAFailure) {
    ASSERT_TRUE(server_.started());
    EXPECT_EQ(http_get(server_.base() + "/cut"), std::nullopt);
}

TEST(HttpGetKeptConnection, AThreadKeepsItsConnectionBetweenCalls) {
    LoopbackServer server(0, 1);
    ASSERT_TRUE(server.started());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(http_get(server.base() + "/plain"), "hello");
    std::thread([&] { EXPECT_EQ(http_get(server.base() + "/plain"), "hello"); }).join();
    // A failed call on the kept connection leaves the next one a sound start.
    EXPECT_EQ(http_get(server.base() + "/cut"), std::nullopt);
    EXPECT_EQ(http_get(server.base() + "/plain"), "hello");
    server.take_targets(6);
    const std::vector<int> ports = server.peer_ports();
    ASSERT_EQ(ports.size(), 6u);
    EXPECT_EQ(ports[1], ports[0]);
    EXPECT_EQ(ports[2], ports[0]);
    EXPECT_NE(ports[3], ports[0]);  // another thread, its own connection
    EXPECT_NE(ports[5], ports[4]);  // the cut one is not used again
}

// Answers each request on a connection of its own and closes it without a word,
// as a server does whose keep-alive time ran out while the client was away.
TEST(HttpGetKeptConnection, AConnectionTheServerDroppedIsReplaced) {
    int port = 0;
    const int listener = loopback_socket(port);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(listen(listener, 4), 0);
    constexpr int kCalls = 3;
    std::thread server([listener] {
        for (int i = 0; i < kCalls; ++i) {
            const int fd = accept(listener, nullptr, nullptr);
            std::string request;
            char buffer[1024];
            ssize_t n = 0;
            while (request.find("\r\n\r\n") == std::string::npos && (n = recv(fd, buffer, sizeof buffer, 0)) > 0)
                request.append(buffer, static_cast<size_t>(n));
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";
            send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            close(fd);
        }
    });
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/plain";
    for (int i = 0; i < kCalls; ++i) EXPECT_EQ(http_get(url), "hello") << "call " << i;
    server.join();
    close(listener);
}

TEST(HttpGetFailure, ClosedPortGivesNullopt) {
    int port = 0;
    const int fd = loopback_socket(port);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(http_get("http://127.0.0.1:" + std::to_string(port) + "/plain"), std::nullopt);
}

TEST(HttpGetEmptyPort, UsesPort80) {
    LoopbackServer server(80);
    if (!server.started()) GTEST_SKIP() << "port 80 cannot be bound here";
    EXPECT_EQ(http_get("http://127.0.0.1:/plain"), "hello");
}

}  // namespace
}  // namespace vestra::platform::inet
