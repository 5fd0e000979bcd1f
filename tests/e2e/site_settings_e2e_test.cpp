// MIME types, error pages, script maps, IP restrictions and script execution set
// on the master's panel, forwarded through vestra-page, written on the controlled
// server and shown there by vestra-machine node.
#include <gtest/gtest.h>

#include "base/error.h"
#include "platform/machine/machine.h"
#include "platform/metabase/metabase.h"
#include "support/two_servers.h"

namespace vestra::testing {
namespace {
namespace fs = std::filesystem;
namespace metabase = platform::metabase;

// Fixture that creates site node 4 with a ROOT virtual directory whose Path is C:\www\bob\web on
// the controlled machine, plus that folder and its cgi subfolder on drive C.
class SiteSettingsEndToEnd : public TwoServers {
protected:
    void SetUp() override {
        TwoServers::SetUp();
        access_file("&" + access_digest("secret") + "&All_IP");
        auto controlled = platform::machine::Machine::open(dir / "controlled" / "machine");
        auto site = metabase::bind(*controlled, "IIS://127.0.0.1/W3SVC").create("IIsWebServer", "4");
        site.set_info();
        auto root = site.create("IIsWebVirtualDir", "ROOT");
        root.put("Path", "C:\\www\\bob\\web");
        root.set_info();
        fs::create_directories(dir / "controlled" / "machine" / "drives" / "c" / "www" / "bob" / "web" / "cgi");
    }
    // Hides the base master with a form that also expects exit status 0 and returns only the
    // output text, so answers compare as strings.
    std::string master(const std::string& member, const std::vector<std::string>& own) {
        const Finished f = TwoServers::master(member, own);
        EXPECT_EQ(f.status, 0) << f.err;
        return f.out;
    }
    // Prints one node of the controlled machine's metabase through vestra-machine node; the test
    // searches that text for the written values.
    std::string node(const std::string& path) {
        const Finished f = run_tool({VESTRA_BIN_DIR "/vestra-machine", "node", path}, env("controlled"));
        EXPECT_EQ(f.status, 0) << f.err;
        return f.out;
    }
};

TEST_F(SiteSettingsEndToEnd, SevenMembersForwardedAndShown) {
    EXPECT_EQ(master("addhostmime", {"4", "", ".webp", "image/webp"}), "1\n");
    // The same extension added twice: the second call answers a negative code instead of 1.
    EXPECT_EQ(master("addhostmime", {"4", "", ".webp", "image/webp"}), "-388789\n");
    EXPECT_EQ(master("addhostmime", {"4", "", ".gone", "x/y"}), "1\n");
    EXPECT_EQ(master("delhostmime", {"4", "", ".gone"}), "1\n");
    EXPECT_EQ(master("seterr", {"4", "", "", "", "", "errors\\404.htm", ""}), "1\n");
    // A page path that climbs out of the site root with .. is refused.
    EXPECT_EQ(master("seterr", {"4", "", "", "", "", "..\\404.htm", ""}), "-601235\n");
    EXPECT_EQ(master("netstate", {"4", "", "v4.0.30319", ""}), "1\n");
    EXPECT_EQ(master("netstate", {"4", "", "v9", ""}), "-919125\n");
    EXPECT_EQ(master("setaegis", {"4", "cgi", ".pl,C:\\perl\\perlis.dll,5,GET,POST|"}), "1\n");
    EXPECT_EQ(master("hostipsec", {"4", "", "10.0.0.1|10.0.0.2|", "0"}), "1\n");
    EXPECT_EQ(master("execauth", {"4", "cgi", "0"}), "1\n");
    EXPECT_EQ(master("execauth", {"4", "", "2"}), "-981350\n");

    const std::string root = node("W3SVC/4/ROOT");
    EXPECT_NE(root.find("  MimeMap:\n      .webp  image/webp\n  "), std::string::npos) << root;
    EXPECT_EQ(root.find(".gone"), std::string::npos);
    // The relative page path is joined to ROOT's Path and stored as a FILE entry for status 404.
    EXPECT_NE(root.find("      404,0,FILE,C:\\www\\bob\\web\\errors\\404.htm\n"), std::string::npos) << root;
    EXPECT_NE(root.find("siteerrorlist\\500-12.htm\n"), std::string::npos);
    // hostipsec with mode 0 leaves GrantByDefault False and lists each |-separated address under
    // IPGrant, with IPDeny empty.
    EXPECT_NE(root.find("GrantByDefault False\n      IPDeny (empty)\n      IPGrant\n        10.0.0.1\n        10.0.0.2\n"),
              std::string::npos);

    // netstate writes a .aspx script map for the chosen framework folder on the site node, while
    // the .asp map checked next stays in place.
    const std::string site = node("W3SVC/4");
    EXPECT_NE(site.find(".aspx,C:\\WINDOWS\\Microsoft.NET\\Framework\\v4.0.30319\\aspnet_isapi.dll,1,GET,HEAD,POST,DEBUG\n"),
              std::string::npos)
        << site;
    EXPECT_NE(site.find(".asp,C:\\WINDOWS\\system32\\inetsrv\\asp.dll,5,"), std::string::npos);

    const std::string folder = node("W3SVC/4/ROOT/cgi");
    // setaegis on cgi gives that folder its own ScriptMaps, the trailing | adding no empty entry;
    // execauth 0 turned AccessScript off there.
    EXPECT_NE(folder.find("  ScriptMaps:\n      .pl,C:\\perl\\perlis.dll,5,GET,POST\n"), std::string::npos) << folder;
    EXPECT_NE(folder.find("  AccessScript: False\n"), std::string::npos);
    EXPECT_NE(folder.find("  AppFriendlyName: cgi\n"), std::string::npos);

    // Nothing was written on the master.
    auto master_machine = platform::machine::Machine::open(dir / "master" / "machine");
    // Binding a node the master lacks throws, showing no write reached the master.
    EXPECT_THROW(metabase::bind(*master_machine, "IIS://127.0.0.1/W3SVC/4"), base::Error);
}

}  // namespace
}  // namespace vestra::testing
