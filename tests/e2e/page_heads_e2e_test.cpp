// vestra-page against hostile clients: heads that never end, grow past their
// bounds, trickle past their deadline or smuggle a second request, all open at
// once while the master's requests are answered; long forwarded requests; and
// the page's options.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/raw_http_client.h"
#include "support/two_servers.h"
#include "vestra_build_config.h"

namespace vestra::testing {
namespace {

// The folder of the built programs, fixed at build time by VESTRA_BIN_DIR.
const std::string kBin = VESTRA_BIN_DIR;

// Returns the whole file in binary, or an empty string while the file is missing.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Concatenates `times` copies of `piece`; a count of 0 gives an empty string.
std::string repeated(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

class PageHeads : public TwoServers {
protected:
    void SetUp() override {
        TwoServers::SetUp();
        digest = access_digest("secret");
        access_file("&" + digest + "&All_IP");
    }
    // The head lacks its closing blank line, so each case can add headers or a body before ending
    // it, or leave it unended.
    std::string testconn_head() const { return "GET /testconn.asp?vestrahost=t_" + digest + " HTTP/1.1\r\nHost: x\r\n"; }
    std::string digest;
};

TEST_F(PageHeads, HostileHeadsAreRefusedOrClosedWhileGoodRequestsAreAnswered) {
    // Each head gets one second; the setting is stored before the page below starts so that this
    // page reads it.
    ASSERT_EQ(run_tool({kBin + "/vestra-machine", "set", "page_head_seconds", "1"}, env("controlled")).status, 0);
    const std::filesystem::path log = dir / "heads.log";
    // A page of its own with its own log, so the log lines counted below come from these
    // connections alone.
    const Background page({kBin + "/vestra-page", "--listen", "127.0.0.1:0"}, env("controlled"), log.string());
    const std::string page_port = page.first_line().substr(page.first_line().rfind(':') + 1);

    // A complete request, sent as a body or as a chunk, which must never be served as a second
    // request.
    const std::string smuggled = testconn_head() + "\r\n";
    struct Case {
        std::string name, sent;
        int status;  // 0: closed unanswered
    };
    // Each case crosses one bound named in it; for example the 80 KiB head is 13 lines of about
    // 7009 bytes, roughly 91 KB in all, while each line stays under 8 KiB and the count stays
    // under 101.
    const std::vector<Case> cases = {
        {"never-ending request line", "GET /" + std::string(200 * 1024, 'a'), 414},
        {"request line over 64 KiB", "GET /" + std::string(70 * 1024, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
        {"101 headers", testconn_head() + repeated("X-Pad: 1\r\n", 101) + "\r\n", 431},
        {"header line over 8 KiB", testconn_head() + "X-Pad: " + std::string(9000, 'p') + "\r\n\r\n", 431},
        {"head over 80 KiB", testconn_head() + repeated("X-Pad: " + std::string(7000, 'p') + "\r\n", 13) + "\r\n", 431},
        {"slow head past its deadline", testconn_head(), 0},
        {"body on a GET", testconn_head() + "Content-Length: " + std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled,
         400},
        {"chunked GET", testconn_head() + "Transfer-Encoding: chunked\r\n\r\n" + std::to_string(smuggled.size()) +
                            "\r\n" + smuggled + "\r\n0\r\n\r\n", 400},
        {"two Content-Lengths", testconn_head() + "Content-Length: 0\r\nContent-Length: 5\r\n\r\nGET /", 400},
        {"malformed request line", "GARBAGE\r\ntestconn: 1\r\nGET /testconn.asp?vestrahost=t_" + digest + "\r\n\r\n",
         400},
    };
    // Every case is sent before any reply is read, so all the hostile connections are open at the
    // same time as the good requests below.
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    for (const Case& c : cases) {
        clients.push_back(std::make_unique<RawHttpClient>(std::stoi(page_port)));
        ASSERT_TRUE(clients.back()->send(c.sent)) << c.name;
    }
    // Meanwhile the master is answered, on a new connection and on a kept one.
    EXPECT_EQ(master("testconn", {}, "secret", page_port).out, "1\n");
    RawHttpClient kept(std::stoi(page_port));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(kept.get("/testconn.asp?vestrahost=t_" + digest).value().body, "1");

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Answered cases must carry Connection: close, and every case, answered or not, must end
        // closed, so any smuggled request behind it is never read.
        if (cases[i].status) {
            const auto reply = clients[i]->answer();
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->status, cases[i].status);
            EXPECT_NE(reply->head.find("Connection: close"), std::string::npos) << reply->head;
        }
        EXPECT_TRUE(clients[i]->closed_by_server()) << "nothing more is read as a request";
    }
    // The stream's deadline closes the socket before the page's handler logs the
    // 408, so its line may follow the close by a moment.
    std::string written = read_file(log);
    // Waits up to 1000 × 10 ms, about 10 seconds, for the 408 line to appear.
    for (int i = 0; i < 1000 && written.find(" - 408 - ") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        written = read_file(log);
    }
    // Only the good requests ran a member; every refusal is logged with its client.
    size_t answered = 0;
    // Four requests ran testconn: the master's one and the three on the kept connection; a
    // smuggled request would have added a fifth line.
    for (size_t at = written.find(" testconn 200 1 "); at != std::string::npos;
         at = written.find(" testconn 200 1 ", at + 1))
        ++answered;
    EXPECT_EQ(answered, 4u) << written;
    // A refusal made before the path is read logs "-" as its member; the 431 and 400 heads had
    // already named testconn.
    for (const char* line : {" 127.0.0.1 - 414 - ", " 127.0.0.1 testconn 431 - ", " 127.0.0.1 testconn 400 - ",
                             " 127.0.0.1 - 400 - ", " 127.0.0.1 - 408 - "})
        EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
    // The digest sent in every query never reaches the log.
    EXPECT_EQ(written.find(digest), std::string::npos);
}

// A URL far past 8 KB goes through; one past the page's bound comes back with a
// note naming the refusal.
TEST_F(PageHeads, LongForwardedRequestsAreServedAndARefusedOneSaysSo) {
    std::string chinese;
    // 1360 Chinese characters, a request that is long in bytes and not only in characters.
    for (int i = 0; i < 1360; ++i) chinese += "网";
    for (const std::string& text : {std::string(20000, 'a'), chinese}) {
        const Finished served = master("deldomain", {"1", text});
        EXPECT_EQ(served.status, 0);
        EXPECT_EQ(served.err, "") << "answered, not refused";
        EXPECT_NE(served.out, "\n");
    }
    // 70000 characters exceeds the 64 KiB (65536-byte) bound on the request line, so the page
    // answers 414.
    const Finished refused = master("deldomain", {"1", std::string(70000, 'a')});
    // A refusal still exits 0 and prints the page's text on stdout; the note naming the status
    // goes to stderr.
    EXPECT_EQ(refused.status, 0);
    EXPECT_EQ(refused.out, "request line too long\n");
    EXPECT_EQ(refused.err, "vestractl: 127.0.0.1:" + port +
                               " refused the request to deldomain with HTTP status 414: request line too long\n");
}

// The machine path does not exist, yet every case exits 2, not the 1 of a page that cannot serve
// its machine, so the options are judged before the machine is opened.
TEST(PageOptions, BadValuesAreRefusedAndTheBracketedFormIsTaken) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--listen", "127.0.0.1:99999"}, "--listen takes ADDRESS:PORT with a port from 0 to 65535, not '127.0.0.1:99999'"},
        {{"--listen", "127.0.0.1:abc"}, "not '127.0.0.1:abc'"},
        {{"--listen", "127.0.0.1:"}, "not '127.0.0.1:'"},
        {{"--listen", "127.0.0.1"}, "not '127.0.0.1'"},
        {{"--listen", ":80"}, "not ':80'"},
        {{"--listen", "[::1]"}, "not '[::1]'"},
        {{"--listen", "127.0.0.1:0", "--threads", "abc"}, "--threads takes a whole number from 1 to 4096, not 'abc'"},
        {{"--listen", "127.0.0.1:0", "--threads", "0"}, "not '0'"},
        {{"--listen", "127.0.0.1:0", "--threads", "-5"}, "not '-5'"},
        {{"--listen", "127.0.0.1:0", "--threads", "4097"}, "not '4097'"},
        {{"--listen", "127.0.0.1:0", "--threads"}, "--threads takes a value"},
        {{"--threads", "4"}, "--listen ADDRESS:PORT is needed"},
        {{"--listen", "127.0.0.1:0", "--verbose"}, "unknown option '--verbose'"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{kBin + "/vestra-page"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const Finished f = run_tool(argv, {"VESTRA_MACHINE=/nonexistent"});
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(f.status, 2);
        EXPECT_EQ(f.out, "");
        EXPECT_EQ(f.err.rfind("vestra-page: ", 0), 0u) << f.err;
        EXPECT_NE(f.err.find(c.message), std::string::npos) << f.err;
    }
}

TEST_F(PageHeads, AnIpv6AddressInBracketsIsListenedOn) {
    // The bracketed form is the only accepted way to give an IPv6 address with a port; the bare
    // "[::1]" without a port is refused above.
    const Background page({kBin + "/vestra-page", "--listen", "[::1]:0"}, env("controlled"), (dir / "v6.log").string());
    if (page.first_line().rfind("listening", 0) != 0) GTEST_SKIP() << "no IPv6 loopback here";
    // The listening line gives the address back in brackets, and the port is taken after its last
    // colon.
    ASSERT_EQ(page.first_line().rfind("listening [::1]:", 0), 0u) << page.first_line();
    const std::string v6_port = page.first_line().substr(page.first_line().rfind(':') + 1);
    // The master is also given the address in brackets, as its host argument.
    const Finished f = run_tool({kBin + "/vestractl", "vestra_m.host", "testconn", "[::1]", "secret", "asp", v6_port},
                                env("master"));
    EXPECT_EQ(f.out, "1\n") << f.err;
}

}  // namespace
}  // namespace vestra::testing
