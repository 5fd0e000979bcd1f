// vestra-page as a service: it refuses to start without its class, logs one line
// a request holding nothing of the query, and keeps answering while some requests
// are stuck in a member waiting on a peer that never answers.
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "platform/fs/paths.h"
#include "platform/inet/hosts_file.h"
#include "platform/inet/http_get.h"
#include "platform/machine/machine.h"
#include "platform/metabase/metabase.h"
#include "support/loopback_listener.h"
#include "support/two_servers.h"
#include "vestra_build_config.h"

namespace vestra::testing {
namespace {
namespace fs = std::filesystem;
namespace metabase = platform::metabase;

// The folder of the built programs, fixed at build time by VESTRA_BIN_DIR.
const std::string kBin = VESTRA_BIN_DIR;

// Returns the whole file in binary, or an empty string if it cannot be opened.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Splits on '\n' and drops the separators; a trailing newline adds no empty line, so "a\nb\n"
// gives {"a","b"}, while a last piece with no newline is still kept.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST(PageStart, APageThatCannotMakeItsClassSaysSoAndEnds) {
    // mkdtemp replaces the X's in place, so `pattern` then names the folder it made.
    char pattern[] = "/tmp/vestra-page-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const std::vector<std::string> listen{kBin + "/vestra-page", "--listen", "127.0.0.1:0"};
    // No machine at all, then a machine where vestra_c is not registered.
    const Finished no_machine = run_tool(listen, {"VESTRA_MACHINE=" + (dir / "none").string()});
    // A machine made by init alone, with no component registered.
    ASSERT_EQ(run_tool({kBin + "/vestra-machine", "init", (dir / "m").string()}).status, 0);
    const Finished unregistered = run_tool(listen, {"VESTRA_MACHINE=" + (dir / "m").string()});
    // Both cases fail alike: exit status 1, no "listening" line, and a message naming the machine
    // and the command that installs the component.
    for (const Finished& f : {no_machine, unregistered}) {
        EXPECT_EQ(f.status, 1);
        EXPECT_EQ(f.out, "") << "it must not claim to listen";
        EXPECT_NE(f.err.find("vestra-page: cannot serve the machine at " + dir.string()), std::string::npos) << f.err;
        EXPECT_NE(f.err.find("vestra-machine component install"), std::string::npos) << f.err;
    }
    // Only the machine that exists reaches the point of creating the class, which fails with error
    // 429.
    EXPECT_NE(unregistered.err.find("error 429: "), std::string::npos) << unregistered.err;
    // A number of workers out of range is never stored.
    const std::vector<std::string> env{"VESTRA_MACHINE=" + (dir / "m").string()};
    // Exit status 2 and this message mean the value is refused and nothing is stored.
    const Finished no_workers = run_tool({kBin + "/vestra-machine", "set", "page_max_workers", "0"}, env);
    EXPECT_EQ(no_workers.status, 2);
    EXPECT_EQ(no_workers.err, "vestra-machine set: page_max_workers takes a whole number from 1 to 4096, not '0'\n");
    const Finished help = run_tool({kBin + "/vestra-page", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--quiet"), std::string::npos);
    EXPECT_NE(help.out.find("page_max_workers"), std::string::npos);
    // Reached only when no ASSERT above has failed; after an assertion failure the folder is left
    // behind.
    fs::remove_all(dir);
}

class PageService : public TwoServers {
protected:
    void SetUp() override {
        TwoServers::SetUp();
        digest = access_digest("secret");
        access_file("&" + digest + "&All_IP");
    }
    // Addresses the fixture's page unless another page's port is given.
    std::string url(const std::string& target, const std::string& on_port = "") const {
        return "http://127.0.0.1:" + (on_port.empty() ? port : on_port) + target;
    }
    std::string testconn() const { return "/testconn.asp?vestrahost=t_" + digest; }
    std::string digest;
};

TEST_F(PageService, EachRequestIsOneLogLineWithoutItsQuery) {
    // The request token fixed at build time must stay out of the log as well.
    const std::string token = VESTRA_REQUEST_TOKEN;
    EXPECT_EQ(master("testconn", {}).out, "1\n");
    // Only a non-empty answer is required; what matters is that "secret_name" in the query never
    // reaches the log.
    EXPECT_EQ(master("sitecreatefolder", {"7", "secret_name"}).out.empty(), false);
    EXPECT_EQ(platform::inet::http_get(url(testconn())), "1");
    EXPECT_EQ(platform::inet::http_get(url("/nosuch.asp?vestrahost=hidden_t_" + digest)), "not found");
    EXPECT_EQ(platform::inet::http_get(url("/testconn.asp?vestrahost=t_wrongdigest")), "-191083");
    // A line end asked for in the path stays out of the log.
    EXPECT_EQ(platform::inet::http_get(url("/x%0D%0A2026-01-01T00:00:00.000Z.asp")), "not found");

    const std::string log = read_file(page_log());
    const auto lines = lines_of(log);
    // Six requests give six lines: each master call made one request, and the encoded CR LF in the
    // last path did not start a new line.
    ASSERT_EQ(lines.size(), 6u) << log;
    // Lines name the member without ".asp" or query, then the status, then the body when a member
    // answered or "-" otherwise; in the last path the percent signs, colons and dot each appear as
    // "?".
    const char* expected[] = {" 127.0.0.1 testconn 200 1 ", " 127.0.0.1 sitecreatefolder 200 ",
                              " 127.0.0.1 testconn 200 1 ", " 127.0.0.1 nosuch 404 - ",
                              " 127.0.0.1 testconn 200 -191083 ", " 127.0.0.1 x?0D?0A2026-01-01T00?00?00?000Z 404 - "};
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_NE(lines[i].find(expected[i]), std::string::npos);
        // "2026-12-17T04:08:28.985Z ... 1.2ms"
        EXPECT_EQ(lines[i].find('T'), 10u);
        EXPECT_EQ(lines[i].find('Z'), 23u);
        EXPECT_TRUE(lines[i].ends_with("ms"));
    }
    // No part of any query appears, nor even the field name "vestrahost".
    for (const std::string& secret : {digest, token, std::string("secret_name"), std::string("hidden"),
                                      std::string("wrongdigest"), std::string("vestrahost")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;

    const fs::path quiet_log = dir / "quiet.log";
    {
        const Background quiet({kBin + "/vestra-page", "--listen", "127.0.0.1:0", "--quiet"}, env("controlled"),
                               quiet_log.string());
        const std::string quiet_port = quiet.first_line().substr(quiet.first_line().rfind(':') + 1);
        EXPECT_EQ(platform::inet::http_get(url(testconn(), quiet_port)), "1");
        EXPECT_EQ(platform::inet::http_get(url("/none", quiet_port)), "not found");
    }
    // --quiet writes no line at all, not even for the 404.
    EXPECT_EQ(read_file(quiet_log), "");
}

// Mail sites whose mail server never answers: each mail operation on one of them
// waits in the page for that server.
class StuckMembers : public PageService {
protected:
    // Makes kSites sites, each bound to stuck.example and given its own root folder, so each stuck
    // request has a site of its own.
    void SetUp() override {
        PageService::SetUp();
        auto controlled = platform::machine::Machine::open(dir / "controlled" / "machine");
        for (int site = 1; site <= kSites; ++site) {
            auto node = metabase::bind(*controlled, "IIS://127.0.0.1/W3SVC").create("IIsWebServer", std::to_string(site));
            node.put("ServerBindings", metabase::List{":80:stuck.example"});
            node.set_info();
            auto root = node.create("IIsWebVirtualDir", "ROOT");
            root.put("Path", "C:\\mail" + std::to_string(site));
            root.set_info();
            fs::create_directories(*platform::fs::host_path(*controlled, "C:\\mail" + std::to_string(site)));
        }
        // Maps stuck.example to the silent peer in the controlled server's hosts file, so every
        // mail fetch goes to that peer and waits.
        std::ofstream(*platform::fs::host_path(*controlled, platform::inet::hosts_file_path(*controlled)),
                      std::ios::binary | std::ios::app)
            << peer->address() << "\tstuck.example\r\n";
    }
    void TearDown() override {
        // The order matters: the futures cannot finish while the peer holds their fetches open, so
        // it is released before waiting on them.
        peer.reset();  // the stuck members get their answer (none) and end
        for (auto& call : stuck) call.wait();
        PageService::TearDown();
    }
    // A mail operation on `site`, left waiting; the page's answer comes later.
    void stick(int site, const std::string& on_port) {
        // vestrahost holds the site number, "a" and example.cn, then "t_" and the digest, all
        // joined by "_".
        const std::string target = url("/delmailuser.asp?vestrahost=" + std::to_string(site) + "_a_example.cn_t_" + digest, on_port);
        // Each GET runs on its own thread, so stick returns at once and the request stays pending
        // in the page.
        stuck.push_back(std::async(std::launch::async, [target] { return platform::inet::http_get(target); }));
    }
    // Polls every pending request with a zero wait and never blocks.
    bool none_answered() const {
        for (const auto& call : stuck)
            if (call.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return false;
        return true;
    }

    static constexpr int kSites = 10;
    // The mail operations fetch port 80 of the site's host name.
    std::unique_ptr<LoopbackListener> peer = LoopbackListener::on_own_address(stay_silent, 80);
    std::vector<std::future<std::optional<std::string>>> stuck;
};

TEST_F(StuckMembers, ThePageAnswersOthersWhileRequestsAreStuck) {
    // More stuck requests than a fixed pool of eight workers would have had.
    for (int site = 1; site <= 9; ++site) stick(site, port);
    // All nine fetches have reached the peer, so nine requests are now held inside members at
    // once.
    ASSERT_TRUE(peer->wait_accepted(9));
    EXPECT_EQ(master("testconn", {}).out, "1\n");
    EXPECT_EQ(platform::inet::http_get(url(testconn())), "1");
    // Each stuck request is still pending, so the answers above did not have to wait for a stuck
    // request to end.
    EXPECT_TRUE(none_answered()) << "the answers came only once a stuck request ended";
}

TEST_F(StuckMembers, RequestsBeyondTheMostWorkersAreAnswered503AtOnce) {
    // Set before the small page starts, so that page allows at most two workers.
    ASSERT_EQ(run_tool({kBin + "/vestra-machine", "set", "page_max_workers", "2"}, env("controlled")).status, 0);
    const fs::path log = dir / "small.log";
    const Background small({kBin + "/vestra-page", "--listen", "127.0.0.1:0"}, env("controlled"), log.string());
    const std::string small_port = small.first_line().substr(small.first_line().rfind(':') + 1);
    stick(1, small_port);
    stick(2, small_port);
    ASSERT_TRUE(peer->wait_accepted(2));
    // With both workers stuck, a third request is answered at once with "busy" instead of waiting;
    // the log records it as 503.
    EXPECT_EQ(platform::inet::http_get(url(testconn(), small_port)), "busy");
    EXPECT_EQ(master("testconn", {}, "secret", small_port).out, "busy\n");
    EXPECT_TRUE(none_answered());
    const std::string written = read_file(log);
    EXPECT_NE(written.find(" 127.0.0.1 testconn 503 - "), std::string::npos) << written;
    EXPECT_EQ(written.find(digest), std::string::npos);
    // --threads names the most for one page, whatever the setting.
    const Background wide({kBin + "/vestra-page", "--listen", "127.0.0.1:0", "--threads", "4"}, env("controlled"),
                          (dir / "wide.log").string());
    const std::string wide_port = wide.first_line().substr(wide.first_line().rfind(':') + 1);
    stick(3, wide_port);
    stick(4, wide_port);
    // The count includes the two fetches from the small page, so 4 means both new requests are
    // stuck here.
    ASSERT_TRUE(peer->wait_accepted(4));
    EXPECT_EQ(platform::inet::http_get(url(testconn(), wide_port)), "1");
}

}  // namespace
}  // namespace vestra::testing
