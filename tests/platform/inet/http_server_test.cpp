// The page's HTTP server in this process: answers in one packet, kept and
// pipelined connections, workers only for whole heads, and the bounds on what
// one client may hold.
#include "platform/inet/http_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "support/data_segments.h"
#include "support/raw_http_client.h"

namespace vestra::platform::inet {
namespace {

using testing::RawHttpClient;
using namespace std::chrono_literals;

// A request for "/hold" stays in the handler until released; the handler tells
// when one has arrived, so a test knows its worker is taken.
class Gate {
public:
    // The count is raised and waiters woken before blocking, under the one mutex, so wait_held
    // sees the arrival only once the handler is inside hold. The same condition variable then
    // wakes hold when open is called.
    void hold() {
        std::unique_lock lock(mutex_);
        ++held_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    // Gives false after 20 seconds without `count` arrivals, so a test fails instead of hanging.
    bool wait_held(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [&] { return held_ >= count; });
    }
    // open is never undone: every later hold returns at once. TearDown calls it so a handler still
    // held cannot block stop.
    void open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int held_ = 0;
    bool open_ = false;
};

class HttpServerTest : public ::testing::Test {
protected:
    // "/hold" waits at the gate and then falls through to the ordinary 200; "/none" gives an empty
    // 404; every other target gives "hello <peer> <target>" with an X-Extra header.
    void start(ServerSettings settings) {
        server = std::make_unique<HttpServer>(settings, [this](const Request& request) {
            if (request.target == "/hold") gate.hold();
            if (request.target == "/none") return Reply{404, "", "text/plain", {}};
            return Reply{200, "hello " + request.peer + " " + std::string(request.target), "text/plain",
                         {{"X-Extra", "yes"}}};
        });
        // Port 0 takes a free port. If the assertion fails it returns from start only, and the
        // server thread is never launched.
        port = server->bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        running = std::thread([this] { server->run(); });
    }
    // The gate is opened first so a held handler can return, then the server is stopped and its
    // thread joined, and only after that is the server destroyed.
    void TearDown() override {
        gate.open();
        if (server) server->stop();
        if (running.joinable()) running.join();
        server.reset();
    }

    Gate gate;
    std::unique_ptr<HttpServer> server;
    std::thread running;
    int port = 0;
};

TEST_F(HttpServerTest, EachAnswerOnAKeptConnectionIsOnePacketAndPipelinedRequestsAreAnsweredInTurn) {
    start(ServerSettings{});
    RawHttpClient client(port);
    for (int round = 0; round < 10; ++round) {
        for (const auto& [target, status] : {std::pair{"/text", 200}, std::pair{"/none", 404}}) {
            // The data-segment count before and after each get must differ by exactly one.
            const uint32_t before = testing::data_segments_in(client.fd());
            const auto reply = client.get(target);
            ASSERT_TRUE(reply) << target;
            EXPECT_EQ(reply->status, status);
            EXPECT_EQ(reply->head.find("Connection: close"), std::string::npos) << reply->head;
            EXPECT_EQ(testing::data_segments_in(client.fd()) - before, 1u) << target;
        }
    }
    // Three requests in one send: the answers must come back in order, and the third asks for
    // close.
    ASSERT_TRUE(client.send("GET /a HTTP/1.1\r\nHost: x\r\n\r\nGET /none HTTP/1.1\r\nHost: x\r\n\r\n"
                            "GET /b HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    const auto first = client.answer();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->body, "hello 127.0.0.1 /a");
    EXPECT_NE(first->head.find("X-Extra: yes"), std::string::npos) << first->head;
    EXPECT_EQ(client.answer().value().status, 404);
    const auto last = client.answer();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->body, "hello 127.0.0.1 /b");
    EXPECT_NE(last->head.find("Connection: close"), std::string::npos);
    // After the answer to the request carrying Connection: close, the server must close the
    // connection.
    EXPECT_TRUE(client.closed_by_server()) << "closed after a request asking for it";
}

TEST_F(HttpServerTest, AWorkerIsTakenOnlyByAWholeHeadAndNeverByAKeptConnection) {
    ServerSettings settings;
    // With one worker, every later request shows whether that worker is held.
    settings.workers = 1;
    start(settings);
    // A kept idle connection, a connection in the middle of its head and one with
    // no byte yet: none of them holds the one worker.
    RawHttpClient kept(port);
    ASSERT_TRUE(kept.get("/first"));
    RawHttpClient halfway(port);
    // The head stops inside a header value, so it is not whole.
    ASSERT_TRUE(halfway.send("GET /slow HTTP/1.1\r\nHost: x\r\nX-Pad: "));
    // Connected, but no byte sent.
    RawHttpClient silent(port);
    // A fresh client is answered while the three connections above are open, so none of them holds
    // the worker.
    const auto other = RawHttpClient(port).get("/other");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->body, "hello 127.0.0.1 /other");
    EXPECT_EQ(kept.get("/again").value().status, 200);
    // "y\r\n\r\n" finishes the X-Pad value and the head, and only then is the request answered.
    ASSERT_TRUE(halfway.send("y\r\n\r\n"));
    EXPECT_EQ(halfway.answer().value().body, "hello 127.0.0.1 /slow");

    // A request that takes the worker leaves the next one answered 503 at once.
    RawHttpClient holding(port);
    ASSERT_TRUE(holding.send("GET /hold HTTP/1.1\r\nHost: x\r\n\r\n"));
    // Waits until the handler is inside hold, so the one worker is surely taken before the next
    // request.
    ASSERT_TRUE(gate.wait_held(1));
    const auto busy = RawHttpClient(port).get("/turned-away");
    ASSERT_TRUE(busy);
    // Turned away at once with 503 "busy", not queued behind the held request.
    EXPECT_EQ(busy->status, 503);
    EXPECT_EQ(busy->body, "busy");
    gate.open();
    EXPECT_EQ(holding.answer().value().status, 200);
}

TEST_F(HttpServerTest, OneAddressHoldsAtMostItsConnections) {
    ServerSettings settings;
    settings.connections_per_address = 2;
    start(settings);
    RawHttpClient first(port, "127.0.0.2");
    RawHttpClient second(port, "127.0.0.2");
    // Answered, so both are counted by now.
    ASSERT_EQ(first.get("/1").value().status, 200);
    ASSERT_EQ(second.get("/2").value().status, 200);
    RawHttpClient third(port, "127.0.0.2");
    const auto refused = third.get("/3");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    // The refused client gets its 503 and then the server closes the connection.
    EXPECT_TRUE(third.closed_by_server());
    // Another address is unaffected by the limit.
    EXPECT_EQ(RawHttpClient(port, "127.0.0.3").get("/elsewhere").value().body, "hello 127.0.0.3 /elsewhere");
    // The refusal does not disturb connections already held.
    EXPECT_EQ(first.get("/still").value().status, 200);
}

TEST_F(HttpServerTest, ListeningIsRefusedOnAPortTakenAndOnAnAddressNotOurs) {
    start(ServerSettings{});
    HttpServer second(ServerSettings{}, [](const Request&) { return Reply{}; });
    // A port already listened on by this process is refused with -1.
    EXPECT_EQ(second.bind("127.0.0.1", port), -1);
    HttpServer elsewhere(ServerSettings{}, [](const Request&) { return Reply{}; });
    EXPECT_EQ(elsewhere.bind("192.0.2.1", 0), -1);
}

}  // namespace
}  // namespace vestra::platform::inet
