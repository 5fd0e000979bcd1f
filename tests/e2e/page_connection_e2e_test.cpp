// One client connection kept open to vestra-page for many requests: every request
// is answered on it, and the worker thread that serves it (holding its machine and
// its vestra_c object) sees what other processes change in between.
#include <gtest/gtest.h>

#include <string>

#include "base/codepage.h"
#include "support/raw_http_client.h"
#include "support/two_servers.h"

namespace vestra::testing {
namespace {

// The folder of the built programs, fixed at build time by VESTRA_BIN_DIR.
const std::string kBin = VESTRA_BIN_DIR;

class PageConnection : public TwoServers {
protected:
    void SetUp() override {
        TwoServers::SetUp();
        digest = access_digest("secret");
        access_file("&" + digest + "&All_IP");
    }
    // Runs a tool with the controlled server's environment, so its change lands on the machine
    // that the page serves; a failed run fails the test and reports its stderr.
    void on_controlled(const std::vector<std::string>& argv) const {
        const Finished f = run_tool(argv, env("controlled"));
        ASSERT_EQ(f.status, 0) << f.err;
    }
    // A testconn request with no arguments before "t_" and the digest; the access file admits any
    // address.
    std::string testconn() const { return "/testconn.asp?vestrahost=t_" + digest; }
    std::string digest;
};

TEST_F(PageConnection, AKeptConnectionIsAnsweredRequestAfterRequest) {
    // One socket is opened here, and all the requests below are sent on it.
    RawHttpClient connection(std::stoi(port));
    for (int i = 0; i < 20; ++i) {
        const auto reply = connection.get(testconn());
        ASSERT_TRUE(reply) << "request " << i;
        ASSERT_EQ(reply->body, "1") << "request " << i;
        // The page never announces a close, so the socket stays usable for the next request.
        ASSERT_EQ(reply->head.find("Connection: close"), std::string::npos) << "request " << i;
    }
    // An unknown member and a path that is not a member page are both answered, and the final
    // request shows that the connection survives both answers.
    EXPECT_EQ(connection.get("/nosuch.asp?vestrahost=t_" + digest).value().body, "not found");
    EXPECT_EQ(connection.get("/none").value().status, 404);
    EXPECT_EQ(connection.get(testconn()).value().body, "1");
}

// Each step is run by another process between two requests on the same connection.
TEST_F(PageConnection, TheServingThreadSeesChangesOfOtherProcesses) {
    const std::string machine_tool = kBin + "/vestra-machine";
    const std::string module = (dir / "controlled" / "component" / "vestra_c.so").string();
    // whole compares the body exactly, part requires the expected text somewhere in it, and absent
    // requires that it be missing.
    enum class Match { whole, part, absent };
    struct Step {
        std::vector<std::string> change;
        std::string target;
        Match match;
        std::string expected;
    };
    // The steps run in order and each change persists: the caption is set, hidden by a WMI connect
    // fault, shown again in code page 936 once the fault is cleared, then shown in UTF-8 once the
    // code page is set to 65001, and last the module is unregistered and registered again.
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
    RawHttpClient connection(std::stoi(port));
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!steps[i].change.empty()) on_controlled(steps[i].change);
        // value() throws if no reply came, so a dropped connection fails the step instead of going
        // unnoticed.
        const std::string body = connection.get(steps[i].target).value().body;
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
