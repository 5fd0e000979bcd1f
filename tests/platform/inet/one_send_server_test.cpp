/*
 * Checks that OneSendServer, driven through its httplib-style interface, writes each answer on a
 * kept connection as one data segment, still sends 100 Continue at once, delivers bodies larger
 * than one gathering, and answers pipelined requests in turn. SetUp registers three handlers,
 * binds to a free loopback port, starts listening on its own thread and connects one raw socket,
 * `fd`, that every test in the fixture shares. Incoming bytes collect in `pending`. read_through
 * and answer take exactly one piece of it off the front, so bytes of a following answer wait for
 * the next call instead of being lost.
 */
#include "platform/inet/one_send_server.h"
#include "platform/inet/exclusive_port.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "support/data_segments.h"

namespace vestra::platform::inet {
namespace {

// The server in its own thread, with TCP_NODELAY as the page has it: without the
// gathering, headers and body would leave as two packets.
class OneSendServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.set_socket_options(exclusive_port_options);
        server.set_tcp_nodelay(true);
        // httplib closes a kept connection after this many requests; 1000 keeps the first test's
        // 60 requests (20 rounds of 3) on the one socket.
        server.set_keep_alive_max_count(1000);
        server.Get("/text", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("hello from " + req.remote_addr, "text/plain");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // 300 × 1024 = 307200 bytes, far more than one 64 KiB read, so the body needs several
            // recv calls to arrive.
            res.set_content(std::string(300 * 1024, 'x'), "text/plain");
        });
        server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "text/plain");
        });
        // listen_after_bind blocks, so it runs on the thread; the yield loop waits for is_running
        // so that connect does not race the start of listening.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    void TearDown() override {
        ::close(fd);
        server.stop();
        thread.join();
    }

    void send_text(const std::string& text) const {
        // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE; a
        // short send also fails the assertion.
        ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    }
    void read_more() {
        char buffer[64 * 1024];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero means the server closed and a negative value means an error; throwing ends the test
        // instead of letting a read loop spin forever.
        if (n <= 0) throw std::runtime_error("connection closed by the server");
        pending.append(buffer, static_cast<size_t>(n));
    }
    // Reads until `pending` holds `until`; what follows it stays for the next read.
    std::string read_through(const std::string& until) {
        while (pending.find(until) == std::string::npos) read_more();
        // With pending "HTTP/1.1 404 …\r\n\r\nHTTP/1.1 200…" and until "\r\n\r\n", head ends at
        // the first blank line and the second answer stays in pending.
        const size_t end = pending.find(until) + until.size();
        std::string head = pending.substr(0, end);
        pending.erase(0, end);
        return head;
    }
    // One whole answer (headers and a Content-Length body).
    std::string answer() {
        const std::string head = read_through("\r\n\r\n");
        const auto at = head.find("Content-Length: ");
        if (at == std::string::npos) throw std::runtime_error("no Content-Length in " + head);
        // 16 is the length of "Content-Length: "; stoul stops at the "\r" after the digits. The
        // match is case-sensitive, so the header must be written exactly this way.
        const size_t length = std::stoul(head.substr(at + 16));
        while (pending.size() < length) read_more();
        std::string whole = head + pending.substr(0, length);
        pending.erase(0, length);
        return whole;
    }

    OneSendServer server;
    std::thread thread;
    int port = 0;
    int fd = -1;
    std::string pending;
};

TEST_F(OneSendServerTest, EachAnswerOnAKeptConnectionIsOnePacket) {
    // An answer with a body, a 404 of no handler, and an answer to a request with
    // a body: each is one data packet, headers and body together.
    struct Case {
        std::string request, starts, ends;
    };
    const Case cases[] = {
        {"GET /text HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200", "hello from 127.0.0.1"},
        {"GET /none HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404", "\r\n\r\n"},
        {"POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nabcd", "HTTP/1.1 200", "abcd"},
    };
    for (int round = 0; round < 20; ++round) {
        for (const Case& c : cases) {
            const uint32_t before = testing::data_segments_in(fd);
            send_text(c.request);
            const std::string reply = answer();
            // rfind with position 0 returning 0 means the reply starts with `starts`.
            EXPECT_EQ(reply.rfind(c.starts, 0), 0u) << reply;
            EXPECT_EQ(reply.substr(reply.size() - c.ends.size()), c.ends) << reply;
            EXPECT_EQ(reply.find("Connection: close"), std::string::npos) << reply;
            // The segment count must rise by exactly one per exchange: headers and body left
            // together.
            EXPECT_EQ(testing::data_segments_in(fd) - before, 1u) << c.request;
        }
    }
}

TEST_F(OneSendServerTest, ContinueIsSentBeforeTheBodyIsAwaited) {
    // The client sends the body only once it has the 100: a gathered 100 would
    // leave both sides waiting until the server's read time-out.
    send_text("POST /echo HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n");
    // The exact 100 line must be readable before any body byte is sent; only then does the test
    // send the five bytes.
    EXPECT_EQ(read_through("\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
    send_text("hello");
    const std::string reply = answer();
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
    EXPECT_EQ(reply.substr(reply.size() - 5), "hello");
}

TEST_F(OneSendServerTest, ABodyLargerThanWhatIsGatheredArrivesWholeAndTheConnectionGoesOn) {
    for (int i = 0; i < 2; ++i) {
        send_text("GET /big HTTP/1.1\r\nHost: x\r\n\r\n");
        const std::string reply = answer();
        // The whole body after the blank line is compared, so a missing or repeated chunk fails.
        EXPECT_EQ(reply.substr(reply.find("\r\n\r\n") + 4), std::string(300 * 1024, 'x'));
    }
    // After two large answers, the same connection must still serve an ordinary request.
    send_text("GET /text HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_NE(answer().find("hello from"), std::string::npos);
}

TEST_F(OneSendServerTest, PipelinedRequestsAreAllAnswered) {
    send_text("GET /text HTTP/1.1\r\nHost: x\r\n\r\nGET /none HTTP/1.1\r\nHost: x\r\n\r\n"
              "GET /text HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(answer().rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_EQ(answer().rfind("HTTP/1.1 404", 0), 0u);
    const std::string last = answer();
    EXPECT_NE(last.find("Connection: close"), std::string::npos);
    char byte;
    // recv returning 0 is the orderly close that must follow the answer to the request carrying
    // Connection: close.
    EXPECT_EQ(::recv(fd, &byte, 1, 0), 0) << "the server closes after a request asking for it";
}

}  // namespace
}  // namespace vestra::platform::inet
