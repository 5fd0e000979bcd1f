// Master -> vestra-page -> controlled, over real loopback sockets, with both modules
// installed in their own component folders and created by programmatic id.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/inet/http_get.h"
#include "platform/machine/machine.h"
#include "service/md5/md5.h"
#include "support/child.h"
#include "vestra_build_config.h"

namespace vestra::testing {
namespace {
namespace fs = std::filesystem;
namespace md5 = service::md5;

const std::string kBin = VESTRA_BIN_DIR;

class ForwardEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vestra-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        install("master", "vestra_m.so");
        install("controlled", "vestra_c.so");
        page = std::make_unique<Background>(
            std::vector<std::string>{kBin + "/vestra-page", "--listen", "127.0.0.1:0"}, env("controlled"));
        ASSERT_EQ(page->first_line().rfind("listening 127.0.0.1:", 0), 0u) << page->first_line();
        port = page->first_line().substr(page->first_line().rfind(':') + 1);
        md5::Md5 m;
        digest = md5::digest(m, std::string(VESTRA_ACCESS_SALT) + "secret");
    }
    void TearDown() override {
        page.reset();
        fs::remove_all(dir);
    }

    std::vector<std::string> env(const std::string& side) { return {"VESTRA_MACHINE=" + (dir / side / "machine").string()}; }

    // A machine and a component folder holding a copy of the module, registered.
    void install(const std::string& side, const std::string& module) {
        const fs::path folder = dir / side / "component";
        fs::create_directories(folder);
        fs::copy_file(fs::path(VESTRA_COMPONENT_BUILD_DIR) / module, folder / module);
        ASSERT_EQ(run_tool({kBin + "/vestra-machine", "init", (dir / side / "machine").string()}).status, 0);
        const Finished reg = run_tool({kBin + "/vestractl", "--register", (folder / module).string()}, env(side));
        ASSERT_EQ(reg.status, 0) << reg.err;
    }

    void access_file(const std::string& content) {
        std::ofstream(dir / "controlled" / "component" / "pi_config.ini", std::ios::binary) << content;
    }

    // The panel's call on the master, forwarded to the page.
    Finished master(const std::string& member, std::vector<std::string> own, const std::string& pass,
                    const std::string& to_port) {
        std::vector<std::string> argv{kBin + "/vestractl", "vestra_m.host", member};
        argv.insert(argv.end(), own.begin(), own.end());
        argv.insert(argv.end(), {"127.0.0.1", pass, "asp", to_port});
        return run_tool(argv, env("master"));
    }

    fs::path dir;
    std::unique_ptr<Background> page;
    std::string port, digest;
};

TEST_F(ForwardEndToEnd, TestconnAnswersByTheAccessFile) {
    EXPECT_EQ(master("testconn", {}, "secret", port).out, "-191092\n");
    access_file("&" + digest + "&All_IP");
    EXPECT_EQ(master("testconn", {}, "secret", port).out, "1\n");
    EXPECT_EQ(master("testconn", {}, "wrong", port).out, "-191083\n");
    md5::Md5 m;
    access_file("&" + digest + "&" + md5::digest(m, "10.9.9.9"));
    EXPECT_EQ(master("testconn", {}, "secret", port).out, "-191085\n");
    access_file("&" + digest + "&" + md5::digest(m, "127.0.0.1"));
    EXPECT_EQ(master("testconn", {}, "secret", port).out, "1\n");
}

TEST_F(ForwardEndToEnd, UnreachablePageGivesTheEmptyText) {
    const Finished f = master("testconn", {}, "secret", "1");
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.out, "\n");
}

TEST_F(ForwardEndToEnd, HelpersAreNotReachableThroughThePage) {
    access_file("&" + digest + "&All_IP");
    const std::string base = "http://127.0.0.1:" + port;
    EXPECT_EQ(platform::inet::http_get(base + "/Md5_String_Calc.asp?vestrahost=abc_t_" + digest), "not found");
    EXPECT_EQ(platform::inet::http_get(base + "/OpenURL.asp?vestrahost=http://x_t_" + digest), "not found");
    EXPECT_EQ(platform::inet::http_get(base + "/nosuch.asp?vestrahost=t_" + digest), "not found");
    EXPECT_EQ(platform::inet::http_get(base + "/testconn.asp?vestrahost=t_" + digest), "1");
}

TEST_F(ForwardEndToEnd, ServeripIsThePeerAddressNeverAField) {
    md5::Md5 m;
    access_file("&" + digest + "&" + md5::digest(m, "10.9.9.9"));
    // A forged extra field naming the allowed address changes nothing.
    EXPECT_EQ(platform::inet::http_get("http://127.0.0.1:" + port + "/testconn.asp?vestrahost=10.9.9.9_t_" + digest),
              std::string("error -2147352562: Wrong number of arguments or invalid property assignment: 'testconn'"));
    EXPECT_EQ(platform::inet::http_get("http://127.0.0.1:" + port + "/testconn.asp?vestrahost=t_" + digest + "&serverip=10.9.9.9"),
              "-191083");
}

TEST_F(ForwardEndToEnd, ASecondPageCannotTakeTheSamePort) {
    const Finished second = run_tool({kBin + "/vestra-page", "--listen", "127.0.0.1:" + port}, env("controlled"));
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("cannot listen"), std::string::npos);
}

}  // namespace
}  // namespace vestra::testing
