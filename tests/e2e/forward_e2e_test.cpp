// Master -> vestra-page -> controlled, over real loopback sockets, with both modules
// installed in their own component folders and created by programmatic id.
#include <gtest/gtest.h>

#include <fstream>

#include "base/codepage.h"
#include "platform/inet/http_get.h"
#include "platform/machine/machine.h"
#include "frame/md5/md5.h"
#include "support/site_store.h"
#include "support/two_servers.h"

namespace vestra::testing {
namespace {
namespace fs = std::filesystem;
namespace md5 = frame::md5;

// The folder of the built programs, fixed at build time by the VESTRA_BIN_DIR macro; every tool
// path in this file is joined onto it.
const std::string kBin = VESTRA_BIN_DIR;

// Adds to the two running servers of TwoServers (its dir, port, master, access_file, run_tool and
// env) the access digest each test writes into the controlled server's access file.
class ForwardEndToEnd : public TwoServers {
protected:
    void SetUp() override {
        TwoServers::SetUp();
        // The digest of "secret", the password a master call sends unless a test passes another,
        // as the call passing "wrong" shows by being refused.
        digest = access_digest("secret");
    }
    std::string digest;
};

// The access file is read again on each call, so every rewrite below changes the very next answer
// with no restart of the page.
TEST_F(ForwardEndToEnd, TestconnAnswersByTheAccessFile) {
    // No access file has been written yet; the same answer comes back at the end, once the file's
    // path holds a folder.
    EXPECT_EQ(master("testconn", {}).out, "-191092\n");
    access_file("&" + digest + "&All_IP");
    // "All_IP" in the last field admits a caller from any address.
    EXPECT_EQ(master("testconn", {}).out, "1\n");
    EXPECT_EQ(master("testconn", {}, "wrong").out, "-191083\n");
    md5::Md5 m;
    access_file("&" + digest + "&" + md5::digest(m, "10.9.9.9"));
    EXPECT_EQ(master("testconn", {}).out, "-191085\n");
    access_file("&" + digest + "&" + md5::digest(m, "127.0.0.1"));
    EXPECT_EQ(master("testconn", {}).out, "1\n");
    // A folder in the access file's place is no access file.
    const fs::path file = dir / "controlled" / "component" / "pi_config.ini";
    // The file is removed before the folder is made, because create_directory does not replace an
    // existing file.
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_EQ(master("testconn", {}).out, "-191092\n");
}

// The vestrahost field of a page request joins arguments and the digest with "_" (as in
// "1_a_example.cn_t_" + digest), so arguments that hold "_" must still reach the member unsplit.
TEST_F(ForwardEndToEnd, ArgumentsHoldingUnderscoresArriveWhole) {
    access_file("&" + digest + "&All_IP");
    const fs::path web = dir / "controlled" / "machine" / "drives" / "c" / "www" / "one";
    fs::create_directories(web);
    // Site "1" is stored with the folder C:\www\one, which on the controlled machine lies under
    // drives/c, the web path made above.
    store_site(*platform::machine::Machine::open(dir / "controlled" / "machine"), "1", "C:\\www\\one");
    // Reads a file of the site whole, in binary; a file that cannot be opened gives an empty
    // string.
    const auto content = [&](const std::string& name) {
        std::ifstream in(web / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // 癬 is 0xB0 0x5F in the code page: its second byte is the byte of "_".
    const std::string php = "<?php echo $_GET['a_b']; ?>";
    // The rows run in order and depend on one another: my_page.htm is made before it is edited and
    // listed, and "_" is made before it is edited.
    const struct {
        std::string member;
        std::vector<std::string> own;
        std::string answer;
    } rows[] = {
        {"sitecreatefiles", {"1", "my_page.htm"}, "1\n"},
        {"sitefilesedit", {"1", "my_page.htm", php}, "1\n"},
        {"sitefileslist", {"1", "my_page.htm"}, php + "\n"},
        {"sitecreatefolder", {"1", "shop_db"}, "1\n"},
        {"sitecreatefiles", {"1", "_"}, "1\n"},
        {"sitecreatefiles", {"1", "癬_x.htm"}, "1\n"},
        {"sitefilesedit", {"1", "_", "__"}, "1\n"},
        // An empty argument still arrives empty: the edit leaves its one blank.
        {"sitefilesedit", {"1", "my_page.htm", ""}, "1\n"},
    };
    for (const auto& row : rows) {
        const Finished f = master(row.member, row.own);
        EXPECT_EQ(f.status, 0) << row.member << f.err;
        // The master prints the member's answer followed by a newline, so a member answering "1"
        // prints "1\n".
        EXPECT_EQ(f.out, row.answer) << row.member << " " << ::testing::PrintToString(row.own);
    }
    // The final empty edit replaced the php text written earlier, so only the blank is left.
    EXPECT_EQ(content("my_page.htm"), " ");
    EXPECT_TRUE(fs::is_directory(web / "shop_db"));
    // Both the name "_" and the content "__" arrived whole, neither taken as a separator.
    EXPECT_EQ(content("_"), "__");
    EXPECT_TRUE(fs::exists(web / "癬_x.htm"));
}

// The fourth argument is the page's port: nothing listens on port 1, so the fetch fails.
TEST_F(ForwardEndToEnd, UnreachablePageGivesTheEmptyTextAndANote) {
    const Finished f = master("testconn", {}, "secret", "1");
    // A failed fetch still exits 0 with an empty line on stdout; the note explaining it goes to
    // stderr alone.
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.out, "\n");
    EXPECT_EQ(f.err, "vestractl: no answer from 127.0.0.1:1 to testconn (the request failed: nobody listening, "
                     "refused or timed out)\n");
    // An answer, even an empty one or an error page, is no failed fetch.
    access_file("&" + digest + "&All_IP");
    // Once the caller is admitted, a plain "1" and whatever sitefileslist answers for a file that
    // does not exist both leave stderr empty.
    for (const auto& [member, own] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"testconn", {}}, {"sitefileslist", {"1", "a.txt"}}}) {
        const Finished answered = master(member, own);
        EXPECT_EQ(answered.err, "") << member;
    }
}

// Only member names are served: helper pages and unknown names all get the same "not found", even
// though the digest is valid.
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
    const auto forged = platform::inet::http_get("http://127.0.0.1:" + port + "/testconn.asp?vestrahost=10.9.9.9_t_" + digest);
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->rfind("error -2147352562: Wrong number of arguments", 0), 0u) << *forged;
    // A serverip field in the query is not used to admit the caller: the answer is a refusal, not
    // "1".
    EXPECT_EQ(platform::inet::http_get("http://127.0.0.1:" + port + "/testconn.asp?vestrahost=t_" + digest + "&serverip=10.9.9.9"),
              "-191083");
}

TEST_F(ForwardEndToEnd, AnIpv4MasterOfAnIpv6ListenerIsKnownByItsIpv4Address) {
    // ":::0" is the IPv6 any-address with port 0; the page's first line reports "listening" with
    // the port it was given after the last colon.
    const Background page({kBin + "/vestra-page", "--listen", ":::0"}, env("controlled"));
    // Hosts without IPv6 cannot listen there, so the test is skipped instead of failing.
    if (page.first_line().rfind("listening", 0) != 0) GTEST_SKIP() << "no IPv6 listener here";
    const std::string v6_port = page.first_line().substr(page.first_line().rfind(':') + 1);
    md5::Md5 m;
    access_file("&" + digest + "&" + md5::digest(m, "127.0.0.1"));
    EXPECT_EQ(platform::inet::http_get("http://127.0.0.1:" + v6_port + "/testconn.asp?vestrahost=t_" + digest), "1");
}

TEST_F(ForwardEndToEnd, WhatThePageCannotCallIsAnsweredAsAnError) {
    access_file("&" + digest + "&All_IP");
    // Once the controlled module is unregistered, the page can no longer create the object whose
    // members it calls.
    const fs::path module = dir / "controlled" / "component" / "vestra_c.so";
    const Finished unregistered = run_tool({kBin + "/vestractl", "--unregister", module.string()}, env("controlled"));
    ASSERT_EQ(unregistered.status, 0) << unregistered.err;
    const auto answer = platform::inet::http_get("http://127.0.0.1:" + port + "/testconn.asp?vestrahost=t_" + digest);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, "error 429: the call could not be completed");
    // Through the master the same text becomes a failure: exit status 1, empty stdout, and the
    // text with a newline on stderr.
    const Finished through_master = master("testconn", {});
    EXPECT_EQ(through_master.status, 1);
    EXPECT_EQ(through_master.out, "");
    EXPECT_EQ(through_master.err, "error 429: the call could not be completed\n");
}

// What the member raised there is what the master's caller sees, as a local
// caller of the controlled build does: the number, the description, exit status 1.
TEST_F(ForwardEndToEnd, AnErrorRaisedOnTheControlledServerReachesTheCallerWhole) {
    // The line lacks the field holding the addresses, so the local call and the forwarded call
    // both fail the same way.
    access_file("&" + digest);  // too short: the access check raises
    // The controlled build's own call, run locally, gives the reference text that the forwarded
    // call must match exactly.
    const Finished local = run_tool({kBin + "/vestractl", "vestra_c.host", "testconn", "127.0.0.1", digest},
                                    env("controlled"));
    ASSERT_EQ(local.status, 1);
    ASSERT_EQ(local.err.rfind("error 9: Subscript out of range", 0), 0u) << local.err;
    const Finished forwarded = master("testconn", {});
    EXPECT_EQ(forwarded.status, 1);
    EXPECT_EQ(forwarded.out, "");
    EXPECT_EQ(forwarded.err, local.err);
    // A reader of the body alone sees the same text.
    EXPECT_EQ(platform::inet::http_get("http://127.0.0.1:" + port + "/testconn.asp?vestrahost=t_" + digest),
              local.err.substr(0, local.err.size() - 1));
}

TEST_F(ForwardEndToEnd, ASecondPageCannotTakeTheSamePort) {
    // port is already held by the page that TwoServers started, so this second page must fail to
    // listen and exit 1.
    const Finished second = run_tool({kBin + "/vestra-page", "--listen", "127.0.0.1:" + port}, env("controlled"));
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("cannot listen"), std::string::npos);
}

}  // namespace
}  // namespace vestra::testing
