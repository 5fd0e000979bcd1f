/*
 * Tests name lookups in a machine's hosts file and checks that fetches resolve names through it.
 * address_in_hosts_text reads lines from text alone, while the HostsFile tests append lines to the
 * file at hosts_file_path on a TempMachine and fetch from a loopback server, so a made-up .invalid
 * name reaches the server only if the file maps it. A line appended before a fetch takes effect on
 * that fetch. Redirects resolve by the same file, an address is never looked up in it, and a
 * deleted file leaves the system resolver.
 */
#include "platform/inet/hosts_file.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <fstream>
#include <thread>

#include "platform/fs/files.h"
#include "platform/inet/http_get.h"
#include "support/recording_server.h"
#include "support/temp_machine.h"

namespace vestra::platform::inet {
namespace {

using namespace std::string_literals;

TEST(HostsText, FindsTheFirstLineThatNamesTheHost) {
    const std::string text =
        "# 10.0.0.1 commented.test\r\n"
        "not-an-address bad.test\r\n"
        "10.0.0.2\tTabbed.Test   other.test # 10.0.0.3 tail.test\r\n"
        "10.0.0.4 other.test\n"
        "fe80::1 six.test\r"
        "10.0.0.5 bad.test\r\n"
        // An address word is read whole: one with a NUL in it is no address.
        "10.0.0.7\0" "9 nul.test\r\n"
        "10.0.0.8\0 nul.test\r\n"
        "10.0.0.9 nul.test\r\n"
        "10.0.0.6"s;
    struct Case {
        const char* host;
        std::optional<std::string> address;
    };
    for (const Case& c : {Case{"tabbed.test", "10.0.0.2"}, Case{"OTHER.TEST", "10.0.0.2"}, Case{"six.test", "fe80::1"},
                          Case{"bad.test", "10.0.0.5"}, Case{"commented.test", std::nullopt},
                          Case{"tail.test", std::nullopt}, Case{"10.0.0.6", std::nullopt}, Case{"", std::nullopt},
                          Case{"other", std::nullopt}, Case{"nul.test", "10.0.0.9"}}) {
        EXPECT_EQ(address_in_hosts_text(text, c.host), c.address) << c.host;
    }
}

class HostsFile : public testing::TempMachine {};

// The first fetch fails because nothing maps the name, so the server records only two "/page"
// targets: the fetch after the append and the one whose host has user info and a different letter
// case.
TEST_F(HostsFile, ANewMachineHoldsOneAndNamesResolveThroughIt) {
    EXPECT_EQ(hosts_file_address(*machine, "localhost"), "127.0.0.1");
    testing::RecordingServer server;
    server.answer("mapped");
    const std::string url = "http://site.invalid:" + std::to_string(server.port()) + "/page";
    EXPECT_EQ(http_get(*machine, url), std::nullopt);  // the system's resolver knows no .invalid
    std::ofstream(win(hosts_file_path(*machine)), std::ios::app) << "127.0.0.1 site.invalid\r\n";
    EXPECT_EQ(http_get(*machine, url), "mapped");
    EXPECT_EQ(http_get(*machine, "http://user@SITE.invalid:" + std::to_string(server.port()) + "/page"), "mapped");
    EXPECT_EQ(server.targets(), (std::vector<std::string>{"/page", "/page"}));
}

// Every request of a fetch resolves by the same rule: a redirect to another name
// of the hosts file goes where the file says, not to the system's resolver.
TEST_F(HostsFile, RedirectsResolveThroughItToo) {
    httplib::Server server;
    // /page answers with the Host header it received, so the body shows which name the final
    // request carried; /to/<x> redirects to x.
    server.Get("/page", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("reached " + req.get_header_value("Host"), "text/plain");
    });
    server.Get(R"(/to/(.*))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_redirect(std::string(req.matches[1]));
    });
    // With a keep-alive time of 0, idle connections close at once, so stop() does not wait for
    // them.
    server.set_keep_alive_timeout(0);
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
    const std::string at = ":" + std::to_string(port);
    // One line maps two names, one of them in mixed case.
    std::ofstream(win(hosts_file_path(*machine)), std::ios::app) << "127.0.0.1 first.invalid Second.Invalid\r\n";
    struct Case {
        std::string location;
        std::optional<std::string> body;
    };
    // A relative redirect stays on first.invalid, a redirect to second.invalid resolves through
    // the file, an address is used as it stands, and third.invalid, which the file does not name,
    // gives nullopt.
    for (const Case& c : {Case{"/page", "reached first.invalid" + at},
                          Case{"http://second.invalid" + at + "/page", "reached second.invalid" + at},
                          Case{"http://127.0.0.1" + at + "/page", "reached 127.0.0.1" + at},
                          Case{"http://third.invalid" + at + "/page", std::nullopt}}) {
        EXPECT_EQ(http_get(*machine, "http://first.invalid" + at + "/to/" + c.location), c.body) << c.location;
    }
    server.stop();
    thread.join();
}

TEST_F(HostsFile, AnAddressIsNeverLookedUp) {
    std::ofstream(win(hosts_file_path(*machine)), std::ios::app) << "127.0.0.2 127.0.0.1\r\n::2 ::1\r\n";
    EXPECT_EQ(hosts_file_address(*machine, "127.0.0.1"), std::nullopt);
    EXPECT_EQ(hosts_file_address(*machine, "::1"), std::nullopt);
    testing::RecordingServer server;  // listens on 127.0.0.1 alone
    EXPECT_EQ(http_get(*machine, "http://127.0.0.1:" + std::to_string(server.port()) + "/"), "1");
}

TEST_F(HostsFile, AMissingFileLeavesTheSystemResolver) {
    // Once the file is deleted, no name is found in it, yet a fetch to an address still reaches
    // the server.
    fs::delete_file(*machine, hosts_file_path(*machine));
    EXPECT_EQ(hosts_file_address(*machine, "localhost"), std::nullopt);
    testing::RecordingServer server;
    EXPECT_EQ(http_get(*machine, "http://127.0.0.1:" + std::to_string(server.port()) + "/"), "1");
}

}  // namespace
}  // namespace vestra::platform::inet
