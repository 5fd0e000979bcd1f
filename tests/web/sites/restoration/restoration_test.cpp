// hostresumption: a site whose node has gone is put back under its old number.
#include <fstream>

#include "web/sites/provisioning/site_fixture.h"

namespace vestra::testing {
namespace {

class Restoration : public SiteMachine {
protected:
    // A site 3 made by createsite whose node has then gone from the metabase.
    void SetUp() override {
        SiteMachine::SetUp();
        ASSERT_EQ(create({{"ifid", "3"}, {"domain", "bob.cn"}, {"iisnum", "10"}}), "3");
        std::ofstream(win("C:\\www\\bob\\web") / "index.htm") << "mine";
        sid = account("bob")->sid;
        metabase::bind(*machine, "IIS://127.0.0.1/W3SVC").remove("IIsWebServer", "3");
    }
    std::string restore(const Named& changes = {}) {
        Named named = site_defaults();
        named.erase("domain");
        named.erase("webpage");
        named["ifid"] = "3";
        named["password"] = "N3w-pass";
        for (const auto& [k, v] : changes) named[k] = v;
        return text_of(run("hostresumption", named));
    }
    std::string sid;
};

TEST_F(Restoration, PutsTheSiteBackUnderItsNumber) {
    EXPECT_EQ(restore(), "3");
    EXPECT_EQ(args[7], Variant("index.htm,index.html,index.asp,index.aspx,index.php"));
    const std::string node = site("3");
    EXPECT_EQ(prop(node, "ServerBindings").list(), metabase::List{":80:bob.example.com"});
    EXPECT_EQ(prop(node, "DefaultDoc").text(), "index.htm,index.html,index.asp,index.aspx,index.php");
    EXPECT_EQ(prop(node, "AnonymousUserPass").text(), "N3w-pass");
    EXPECT_EQ(prop(node, "MaxConnections").number(), -1);
    EXPECT_EQ(prop(node, "MaxBandwidth").number(), -1);
    EXPECT_EQ(prop(node, "LogFileDirectory").text(), "C:\\www\\bob\\logfiles");
    EXPECT_EQ(prop(node + "/ROOT", "Path").text(), "C:\\www\\bob\\web");
    EXPECT_TRUE(node_exists(node + "/Filters"));
    EXPECT_TRUE(logs_on("bob", "N3w-pass"));
    EXPECT_NE(account("bob")->sid, sid);  // made anew
    EXPECT_EQ(volume_quotas().size(), 1u);
    EXPECT_TRUE(node_exists("IIS://127.0.0.1/MSFTPSVC/1/ROOT/bob"));
    EXPECT_TRUE(std::filesystem::exists(win("C:\\www\\bob\\web") / "index.htm"));
}

TEST_F(Restoration, AnExistingSiteOrABadNameChangesNothing) {
    ASSERT_EQ(create({{"ifid", "5"}, {"ftpuser", "carol"}}), "5");
    EXPECT_EQ(restore({{"ifid", "5"}, {"ftpuser", "carol"}}), "0");
    EXPECT_TRUE(logs_on("carol", "Pa55-word"));
    EXPECT_EQ(restore({{"hostdomain", "a_b.cn"}}), "-601235");
    EXPECT_EQ(restore({{"webport", "80:evil.com"}}), "-601235");
    EXPECT_EQ(restore({{"idip", "evil.com"}}), "-601235");
    EXPECT_EQ(restore({{"webport", "-1"}}), "-601235");
    EXPECT_EQ(restore({{"ftpuser", ""}}), "-601235");
    // Protected accounts and home folders, as createsite refuses them.
    EXPECT_EQ(restore({{"ftpuser", "Guest"}}), "-601235");
    EXPECT_EQ(restore({{"ftpuser", "EasyMailSvc"}}), "-601235");
    EXPECT_EQ(restore({{"ftpuser", "system32"}, {"path", "C:\\WINDOWS"}}), "-601235");
    EXPECT_FALSE(node_exists(site("3")));
    EXPECT_FALSE(logs_on("Guest", "N3w-pass"));
    EXPECT_EQ(restore({{"ifid", "3/ROOT"}}), "0");
    EXPECT_EQ(account("bob")->sid, sid);
    EXPECT_EQ(volume_quotas().size(), 2u);
}

// A restore under a new number for the account of a running site would delete
// that account and make it anew with the caller's password: refused, as for a
// protected account, whatever the letter case.
TEST_F(Restoration, TheAccountOfAnotherSiteIsNeverTakenOver) {
    ASSERT_EQ(create({{"ifid", "5"}, {"ftpuser", "carol"}}), "5");
    const std::string carol = account("carol")->sid;
    const size_t quotas = volume_quotas().size();
    for (const char* name : {"carol", "CAROL"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(restore({{"ifid", "50"}, {"ftpuser", name}}), "-601235");
    }
    EXPECT_FALSE(node_exists(site("50")));
    EXPECT_EQ(account("carol")->sid, carol);
    EXPECT_TRUE(logs_on("carol", "Pa55-word"));
    EXPECT_EQ(volume_quotas().size(), quotas);
    // The site's own account, with no other site running as it, is put back.
    EXPECT_EQ(restore(), "3");
    // Once restored, its number is its own: another restore of it finds it there.
    EXPECT_EQ(restore(), "0");
}

TEST_F(Restoration, FailuresTakeTheSiteAccountAndQuotaButNeverTheFiles) {
    const struct {
        Named changes;
        const char* result;
        bool node_left;
    } cases[] = {
        {{{"ftpid", "9"}}, "-520113", false},
        {{{"servuftpnum", "1"}, {"servupath", "C:\\nowhere"}}, "-500105", false},
        {{{"csnum", "4"}}, "-500103", false},
        {{}, "-500102", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        if (std::string(c.result) == "-500103") fault("security", "GetFileSecurity", "C:\\www\\bob");
        if (std::string(c.result) == "-500102") fault("metabase", "SetInfo", "IIS://127.0.0.1/W3SVC/3/ROOT");
        EXPECT_EQ(restore(c.changes), c.result);
        EXPECT_EQ(node_exists(site("3")), c.node_left);
        EXPECT_FALSE(account("bob"));
        EXPECT_TRUE(volume_quotas().empty());
        EXPECT_TRUE(std::filesystem::exists(win("C:\\www\\bob\\web") / "index.htm"));
        TearDown();
        SetUp();
    }
}

TEST_F(Restoration, AnotherAccountIsNeverMadeAnew) {
    ASSERT_EQ(text_of(call("adduser", {"carol", "0wn-pass", "Users", "", ""})), "1");
    ASSERT_EQ(create({{"ifid", "8"}, {"ftpuser", "carol"}}), "8");
    const std::string carol = account("carol")->sid;
    metabase::bind(*machine, "IIS://127.0.0.1/W3SVC").remove("IIsWebServer", "8");
    EXPECT_EQ(restore({{"ifid", "8"}, {"ftpuser", "carol"}, {"ftpid", "9"}}), "-520113");
    ASSERT_TRUE(account("carol"));
    EXPECT_EQ(restore({{"ifid", "8"}, {"ftpuser", "carol"}}), "8");
    EXPECT_EQ(account("carol")->sid, carol);
    EXPECT_TRUE(logs_on("carol", "0wn-pass"));
}

}  // namespace
}  // namespace vestra::testing
