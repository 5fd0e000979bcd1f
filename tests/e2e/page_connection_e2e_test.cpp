// One client connection kept open to vestra-page for many requests: every request
// is answered on it, and the worker thread that serves it (holding its machine and
// its vestra_c object) sees what other processes change in between.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/codepage.h"
#include "support/two_servers.h"

namespace vestra::testing {
namespace {

const std::string kBin = VESTRA_BIN_DIR;

// A plain HTTP/1.1 client on one socket, never reconnecting: a request the server
// does not answer on this connection fails the test.
class KeptConnection {
public:
    explicit KeptConnection(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect");
    }
    ~KeptConnection() { ::close(fd_); }
    KeptConnection(const KeptConnection&) = delete;
    KeptConnection& operator=(const KeptConnection&) = delete;

    struct Reply {
        std::string head, body;
    };

    Reply get(const std::string& target) {
        const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            throw std::runtime_error("connection closed by the page");
        while (pending_.find("\r\n\r\n") == std::string::npos) read_more();
        const size_t head_end = pending_.find("\r\n\r\n") + 4;
        Reply reply{pending_.substr(0, head_end), ""};
        const auto length_at = reply.head.find("Content-Length: ");
        if (length_at == std::string::npos) throw std::runtime_error("no Content-Length");
        const size_t length = std::strtoul(reply.head.c_str() + length_at + 16, nullptr, 10);
        while (pending_.size() < head_end + length) read_more();
        reply.body = pending_.substr(head_end, length);
        pending_.erase(0, head_end + length);
        return reply;
    }

private:
    void read_more() {
        char buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) throw std::runtime_error("connection closed by the page");
        pending_.append(buffer, static_cast<size_t>(n));
    }

    int fd_ = -1;
    std::string pending_;
};

class PageConnection : public TwoServers {
protected:
    void SetUp() override {
        TwoServers::SetUp();
        digest = access_digest("secret");
        access_file("&" + digest + "&All_IP");
    }
    void on_controlled(const std::vector<std::string>& argv) const {
        const Finished f = run_tool(argv, env("controlled"));
        ASSERT_EQ(f.status, 0) << f.err;
    }
    std::string testconn() const { return "/testconn.asp?vestrahost=t_" + digest; }
    std::string digest;
};

TEST_F(PageConnection, AKeptConnectionIsAnsweredRequestAfterRequest) {
    KeptConnection connection(std::stoi(port));
    for (int i = 0; i < 20; ++i) {
        const KeptConnection::Reply reply = connection.get(testconn());
        ASSERT_EQ(reply.body, "1") << "request " << i;
        ASSERT_EQ(reply.head.find("Connection: close"), std::string::npos) << "request " << i;
    }
    EXPECT_EQ(connection.get("/nosuch.asp?vestrahost=t_" + digest).body, "not found");
    EXPECT_EQ(connection.get("/none").head.rfind("HTTP/1.1 404", 0), 0u);
    EXPECT_EQ(connection.get(testconn()).body, "1");
}

// Each step is run by another process between two requests on the same connection.
TEST_F(PageConnection, TheServingThreadSeesChangesOfOtherProcesses) {
    const std::string machine_tool = kBin + "/vestra-machine";
    const std::string module = (dir / "controlled" / "component" / "vestra_c.so").string();
    enum class Match { whole, part, absent };
    struct Step {
        std::vector<std::string> change;
        std::string target;
        Match match;
        std::string expected;
    };
    const std::vector<Step> steps = {
        {{}, "/hostval.asp", Match::part, "Microsoft(R) Windows(R) Server 2003"},
        {{machine_tool, "set", "os_caption", "Kept Connection OS"}, "/hostval.asp", Match::part, "Kept Connection OS"},
        {{machine_tool, "fault", "add", "wmi", "connect", "*"}, "/hostval.asp", Match::absent, "Kept Connection OS"},
        {{machine_tool, "fault", "clear"}, "/hostval.asp", Match::part, base::to_ansi("操作系统:Kept Connection OS", 936)},
        {{machine_tool, "set", "code_page", "65001"}, "/hostval.asp", Match::part, "操作系统:Kept Connection OS"},
        {{}, testconn(), Match::whole, "1"},
        {{kBin + "/vestractl", "--unregister", module}, testconn(), Match::whole, "error 429: the call could not be completed"},
        {{kBin + "/vestractl", "--register", module}, testconn(), Match::whole, "1"},
    };
    KeptConnection connection(std::stoi(port));
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!steps[i].change.empty()) on_controlled(steps[i].change);
        const std::string body = connection.get(steps[i].target).body;
        const bool found = body.find(steps[i].expected) != std::string::npos;
        switch (steps[i].match) {
            case Match::whole: EXPECT_EQ(body, steps[i].expected) << "step " << i; break;
            case Match::part: EXPECT_TRUE(found) << "step " << i << ": " << body; break;
            case Match::absent: EXPECT_FALSE(found) << "step " << i << ": " << body; break;
        }
    }
}

}  // namespace
}  // namespace vestra::testing
