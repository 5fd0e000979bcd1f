// Mail accounts end to end: the panel's calls on the master, forwarded through
// vestra-page to a controlled server, whose scripts a stand-in mail site there
// runs, found by its host name through the controlled server's hosts file.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/fs/paths.h"
#include "platform/inet/hosts_file.h"
#include "platform/machine/machine.h"
#include "platform/metabase/metabase.h"
#include "support/lock_watch.h"
#include "support/mail_site.h"
#include "support/two_servers.h"

namespace vestra::testing {
namespace {
namespace fs = std::filesystem;
namespace metabase = platform::metabase;

class MailEndToEnd : public TwoServers {
protected:
    void SetUp() override {
        TwoServers::SetUp();
        access_file("&" + access_digest("secret") + "&All_IP");
        auto controlled = platform::machine::Machine::open(dir / "controlled" / "machine");
        auto site = metabase::bind(*controlled, "IIS://127.0.0.1/W3SVC").create("IIsWebServer", "3");
        site.put("ServerBindings", metabase::List{":80:webmail.example", ":80:mail.example"});
        site.set_info();
        auto root = site.create("IIsWebVirtualDir", "ROOT");
        root.put("Path", "C:\\webmail");
        root.set_info();
        const fs::path webmail = *platform::fs::host_path(*controlled, "C:\\webmail");
        fs::create_directories(webmail);
        script_folder = webmail / "vestrahostmail";
        mail = std::make_unique<MailSite>(script_folder);
        std::ofstream(*platform::fs::host_path(*controlled, platform::inet::hosts_file_path(*controlled)),
                      std::ios::binary | std::ios::app)
            << mail->address() << "\twebmail.example\r\n";
    }

    std::string master(const std::string& member, const std::vector<std::string>& own) {
        const Finished f = TwoServers::master(member, own);
        EXPECT_EQ(f.status, 0) << f.err;
        return f.out;
    }

    fs::path script_folder;
    std::unique_ptr<MailSite> mail;
};

TEST_F(MailEndToEnd, RunsTheMailOperationsOnTheControlledServersMailSite) {
    EXPECT_EQ(master("addmailuser", {"3", "小明", "p\"w <%x%>", "例子.cn", "20", "2030-12-31"}), "1\n");
    EXPECT_EQ(master("edituser", {"3", "小明", "new pass", "", ""}), "1\n");
    EXPECT_EQ(master("editdomain", {"3", "小明", "例子.cn", "example.cn"}), "1\n");
    EXPECT_EQ(master("delmailuser", {"3", "小明", "example.cn"}), "1\n");

    const auto visits = mail->visits();
    ASSERT_EQ(visits.size(), 4u);
    for (const auto& v : visits) EXPECT_EQ(v.fault, "") << v.name;
    const auto& added = visits[0].calls;
    ASSERT_EQ(added.size(), 5u);
    EXPECT_EQ(added[2].member, "adduser");
    EXPECT_EQ(std::vector<std::string>(added[2].args.begin(), added[2].args.begin() + 3),
              (std::vector<std::string>{"小明", "p\"w <%x%>", "例子.cn"}));
    EXPECT_EQ(added[3], (MailCall{"SetMailBoxSize", {"小明", "20000"}}));
    EXPECT_EQ(added[4], (MailCall{"SetExpires", {"小明", "2030-12-31"}}));
    EXPECT_EQ(visits[1].calls, (std::vector<MailCall>{{"ChangeUserPassWord", {"小明", "new pass"}}}));
    EXPECT_EQ(visits[2].calls[2], (MailCall{"ChangeUserDomain", {"小明", "example.cn"}}));
    EXPECT_EQ(visits[3].calls[0], (MailCall{"DelUserByName", {"小明"}}));
    for (const auto& entry : fs::directory_iterator(script_folder)) EXPECT_NE(entry.path().extension(), ".asp");

    // A master the controlled server does not admit reaches no mail site.
    EXPECT_EQ(TwoServers::master("delmailuser", {"3", "小明", "example.cn"}, "wrong").out, "-191083\n");
    EXPECT_EQ(mail->visits().size(), 4u);
}

// Each operation deletes the scripts it finds; taking turns on the folder keeps it
// from deleting one that another operation is still fetching, whatever the site's
// owner put in the folder.
TEST_F(MailEndToEnd, OperationsOnOneMailSiteTakeTurns) {
    fs::create_directories(script_folder / "mail.lock");
    // The first fetch is held open until the second operation is seen waiting.
    mail->hold_next_fetch();
    std::string first, second;
    std::thread one([&] { first = master("delmailuser", {"3", "a", "example.cn"}); });
    std::thread other([&] { second = master("delmailuser", {"3", "b", "example.cn"}); });
    EXPECT_TRUE(mail->fetch_held());
    EXPECT_TRUE(lock_waiter_seen(dir / "controlled" / "machine"));
    mail->release_fetch();
    one.join();
    other.join();
    EXPECT_EQ(first, "1\n");
    EXPECT_EQ(second, "1\n");
    const auto visits = mail->visits();
    ASSERT_EQ(visits.size(), 2u);
    for (const auto& v : visits) {
        EXPECT_EQ(v.fault, "");
        EXPECT_EQ(v.folder_files, std::vector<std::string>{v.name});
    }
}

// A mail site that never finishes its answer holds the controlled server's
// operations no longer than that server's fetch wait.
TEST_F(MailEndToEnd, AHangingMailSiteEndsWithinTheFetchWait) {
    platform::machine::Machine::open(dir / "controlled" / "machine")->set_setting("fetch_wait_seconds", "1");
    mail->answer(MailSite::Answer::trickle);
    const auto start = std::chrono::steady_clock::now();
    std::string first, second;
    std::thread other([&] { first = master("delmailuser", {"3", "a", "example.cn"}); });
    second = master("delmailuser", {"3", "b", "example.cn"});
    other.join();
    EXPECT_EQ(first, "-632015\n");
    EXPECT_EQ(second, "-632015\n");
    // The site trickles for a minute: waiting it out would take far longer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
}  // namespace vestra::testing
