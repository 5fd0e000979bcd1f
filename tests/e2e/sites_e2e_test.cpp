// The operation the system exists for, end to end: createsite on the master,
// forwarded through vestra-page to a controlled server, makes a working site
// there; AddDomain adds a host name; deletesite takes it all away again.
#include <gtest/gtest.h>


#include "base/error.h"
#include "platform/machine/machine.h"
#include "platform/metabase/metabase.h"
#include "platform/quota/volume_quota.h"
#include "platform/winnt/account_store.h"
#include "platform/winnt/directory.h"
#include "frame/md5/md5.h"
#include "support/two_servers.h"
#include "vestra_build_config.h"

namespace vestra::testing {
namespace {
namespace fs = std::filesystem;
namespace metabase = platform::metabase;


class SitesEndToEnd : public TwoServers {
protected:
    void SetUp() override {
        TwoServers::SetUp();
        fs::create_directories(dir / "controlled" / "machine" / "drives" / "c" / "www");
        access_file("&" + access_digest("secret") + "&All_IP");
    }

    // The panel's call on the master, forwarded to the controlled server's page.
    std::string master(const std::string& member, const std::vector<std::string>& own) {
        const Finished f = TwoServers::master(member, own);
        EXPECT_EQ(f.status, 0) << f.err;
        return f.out;
    }

};

TEST_F(SitesEndToEnd, CreatesASiteOnTheControlledServerAndDeletesIt) {
    // ifid ftpid ftpuser password idip webport domain hostdomain doc iisnum maxnum
    // spacenum path iissapp cpubfb cputime cpucs log servuftpnum servupath csnum
    // numid sdomain usergroup quota webpage
    ASSERT_EQ(master("createsite", {"1", "1", "alice", "Pa55-word", "", "", "alice.cn", "example.com", "", "0", "0",
                                    "50", "C:\\www", "1", "", "", "", "1", "0", "", "4", "", "", "Users", "1", ""}),
              "1\n");
    EXPECT_EQ(master("AddDomain", {"1", "", "", "blog.alice.cn"}), "1\n");
    {
        auto controlled = open("controlled");
        const std::string node = "IIS://127.0.0.1/W3SVC/1";
        EXPECT_EQ(metabase::bind(*controlled, node).get("ServerBindings").list(),
                  (metabase::List{":80:alice.example.com", ":80:alice.cn", ":80:www.alice.cn", ":80:blog.alice.cn"}));
        EXPECT_EQ(metabase::bind(*controlled, node).get("AppPoolID").text(), "alice");
        EXPECT_EQ(metabase::bind(*controlled, node + "/ROOT").get("Path").text(), "C:\\www\\alice\\web");
        EXPECT_TRUE(binds(*controlled, "IIS://127.0.0.1/W3SVC/AppPools/alice"));
        EXPECT_TRUE(binds(*controlled, "IIS://127.0.0.1/MSFTPSVC/1/ROOT/alice"));
        EXPECT_TRUE(platform::winnt::logon_user(*controlled, "alice", "Pa55-word"));
        EXPECT_EQ(platform::quota::volume_quota_entries(*controlled, 'c').size(), 1u);
        EXPECT_TRUE(fs::is_directory(dir / "controlled" / "machine" / "drives" / "c" / "www" / "alice" / "web"));
        // Nothing was made on the master.
        auto master_machine = open("master");
        EXPECT_FALSE(binds(*master_machine, node));
        EXPECT_FALSE(platform::winnt::find_account(*master_machine, "alice"));
    }
    EXPECT_EQ(master("listalldomain", {"1", "1"}), "|alice.example.com|alice.cn|www.alice.cn|blog.alice.cn\n");

    // ifid ftpid iissapp servuftpnum servupath delfilenum sdomain quota
    EXPECT_EQ(master("deletesite", {"1", "1", "1", "0", "", "1", "", "1"}), "1\n");
    auto controlled = open("controlled");
    EXPECT_FALSE(binds(*controlled, "IIS://127.0.0.1/W3SVC/1"));
    EXPECT_FALSE(binds(*controlled, "IIS://127.0.0.1/W3SVC/AppPools/alice"));
    EXPECT_FALSE(binds(*controlled, "IIS://127.0.0.1/MSFTPSVC/1/ROOT/alice"));
    EXPECT_FALSE(platform::winnt::find_account(*controlled, "alice"));
    EXPECT_TRUE(platform::quota::volume_quota_entries(*controlled, 'c').empty());
    EXPECT_FALSE(fs::exists(dir / "controlled" / "machine" / "drives" / "c" / "www" / "alice"));
    EXPECT_TRUE(fs::is_directory(dir / "controlled" / "machine" / "drives" / "c" / "www"));
    EXPECT_EQ(master("deletesite", {"1", "1", "1", "0", "", "1", "", "1"}), "-600100\n");
}

}  // namespace
}  // namespace vestra::testing
