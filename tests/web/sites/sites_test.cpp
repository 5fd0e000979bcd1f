// Site lookups, state, limits, restarts and base folders.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/fs/paths.h"
#include "platform/machine/fault_rules.h"
#include "platform/metabase/metabase.h"
#include "platform/metabase/restarts.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {

namespace metabase = platform::metabase;
using base::Variant;

// Helpers read and write sites straight through the metabase, so each test sets up only what a
// member reads and checks only what it stored, without going through createsite.
class Sites : public TempMachine {
protected:
    // A site as createsite leaves it: account, root folder.
    void make_site(const std::string& number, const std::string& account, const std::string& root_path) {
        // The server node is saved before its ROOT child is made under it. Only AnonymousUserName
        // and the ROOT Path are set, which are the two values the lookups below read.
        auto site = metabase::bind(*machine, "IIS://127.0.0.1/W3SVC").create("IIsWebServer", number);
        site.put("AnonymousUserName", account);
        site.set_info();
        auto root = site.create("IIsWebVirtualDir", "ROOT");
        root.put("Path", root_path);
        root.set_info();
    }
    metabase::Value site_value(const std::string& number, const char* property) {
        return metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/" + number).get(property);
    }
    // Only properties the node holds itself count here. The limit tests use this to prove that a
    // refused or failed call wrote nothing, even if the plain read could still give a value the
    // node does not hold.
    bool has_own(const std::string& number, const char* property) {
        for (auto& [name, value] : metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/" + number).own_properties())
            if (name == property) return true;
        return false;
    }
    void add_fault(const char* operation, const char* target) {
        platform::machine::add_fault_rule(machine->store(), {0, "metabase", operation, target, -7, "injected"});
    }
    // The restarts recorded, once `count` are there or after a while of waiting
    // (iisreset.exe is not waited for), and a little later still, so that a
    // program that should not have run would have recorded its restart too.
    std::vector<metabase::Restart> restarts_after_a_while(size_t count) {
        // Polls at most 200 times, 25 ms apart (about 5 s), then always waits 300 ms more, so an
        // extra record that should not exist has time to show up.
        for (int i = 0; i < 200 && metabase::list_restarts(*machine).size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return metabase::list_restarts(*machine);
    }
};

// Site numbers that name no site, or must never reach a metabase path.
const Variant kNoSite[] = {Variant("9"),  Variant(""),  Variant("abc"), Variant("1/ROOT"), Variant("AppPools/DefaultAppPool"),
                           Variant("0"),  Variant(int32_t{0}), Variant(int32_t{-1}), Variant(2.5), Variant(" 1"),
                           Variant("+1"), Variant()};

TEST_F(Sites, LookupsGiveAccountAndRootOrTheTextZero) {
    make_site("1", "alice", "D:\\www\\alice\\web");
    // The site number is taken as a 32-bit or 16-bit integer, as text, or as the double 1.0. All
    // four must find site 1. userpath and webpath both answer with the ROOT Path.
    for (const Variant& ifid : {Variant(int32_t{1}), Variant(int16_t{1}), Variant("1"), Variant(1.0)}) {
        EXPECT_EQ(call("username", {ifid}).value, Variant("alice"));
        EXPECT_EQ(call("userpath", {ifid}).value, Variant("D:\\www\\alice\\web"));
        EXPECT_EQ(call("webpath", {ifid}).value, Variant("D:\\www\\alice\\web"));
    }
    // Each of these values must give the text "0" rather than an empty value or a code. That
    // includes "1/ROOT" and "AppPools/DefaultAppPool", which would otherwise reach other metabase
    // nodes.
    for (const Variant& ifid : kNoSite) {
        SCOPED_TRACE(to_text(ifid));
        EXPECT_EQ(call("username", {ifid}).value, Variant("0"));
        EXPECT_EQ(call("userpath", {ifid}).value, Variant("0"));
        EXPECT_EQ(call("webpath", {ifid}).value, Variant("0"));
    }
}

// Site 2 exists but has no AnonymousUserName and no ROOT, and later a ROOT without Path. Each case
// gives an empty value, which tells "site there, value unreadable" apart from the "0" for no site.
TEST_F(Sites, UnreadableAccountOrRootGivesEmpty) {
    metabase::bind(*machine, "IIS://127.0.0.1/W3SVC").create("IIsWebServer", "2").set_info();
    EXPECT_TRUE(call("username", {Variant("2")}).value.is_empty());
    EXPECT_TRUE(call("userpath", {Variant("2")}).value.is_empty());
    metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/2").create("IIsWebVirtualDir", "ROOT").set_info();
    EXPECT_TRUE(call("userpath", {Variant("2")}).value.is_empty());
}

TEST_F(Sites, LookupsGiveZeroWhenTheMetabaseFails) {
    make_site("1", "alice", "D:\\www\\alice\\web");
    // A failing GetObject on every path makes the lookups answer "0", the same as for a site that
    // is not there.
    add_fault("GetObject", "*");
    EXPECT_EQ(call("username", {Variant("1")}).value, Variant("0"));
    EXPECT_EQ(call("userpath", {Variant("1")}).value, Variant("0"));
}

TEST_F(Sites, IisstateStartsAndStops) {
    make_site("3", "bob", "D:\\www\\bob\\web");
    const struct {
        Variant state;
        int32_t stored_after;
    } cases[] = {
        {Variant(int32_t{0}), 4}, {Variant("2"), 4}, {Variant("1"), 2}, {Variant(int32_t{2}), 2},
        {Variant("x"), 2},        {Variant("0"), 4}, {Variant(int32_t{1}), 2},
    };
    // The order of the cases matters, because a state other than 0 or 1 leaves ServerState as it
    // was. For example, "2" after 0 keeps 4, and 2 and "x" after "1" keep 2. Every state, even
    // "x", still returns ok.
    for (const auto& c : cases) {
        SCOPED_TRACE(to_text(c.state));
        EXPECT_EQ(call("iisstate", {Variant("3"), c.state}).value, base::ok());
        EXPECT_EQ(site_value("3", "ServerState").number(), c.stored_after);
    }
    // Whatever the state, a number that names no site gives -700100.
    for (const Variant& ifid : kNoSite)
        for (const Variant& state : {Variant(int32_t{0}), Variant(int32_t{1}), Variant(int32_t{2})})
            EXPECT_EQ(call("iisstate", {ifid, state}).value, base::code(-700100)) << to_text(ifid);
}

// A failing Start gives -700101 and a failing Stop gives -700102. Once Bind also fails, the same
// stop call gives -700100 instead, so the bind is checked before Stop is tried.
TEST_F(Sites, IisstateReportsAFailedStartOrStop) {
    make_site("3", "bob", "D:\\www\\bob\\web");
    add_fault("Start", "*/W3SVC/3");
    add_fault("Stop", "*/W3SVC/3");
    EXPECT_EQ(call("iisstate", {Variant("3"), Variant("1")}).value, base::code(-700101));
    EXPECT_EQ(call("iisstate", {Variant("3"), Variant("0")}).value, base::code(-700102));
    add_fault("Bind", "*/W3SVC/3");
    EXPECT_EQ(call("iisstate", {Variant("3"), Variant("0")}).value, base::code(-700100));
}

// iisnummax and siteiisnum store the count as given, except that 0 becomes -1. iisnetwora and
// sitedkmax store the argument times 1024, so "1.5" becomes 1536. Only 0 is turned into -1; -1
// gives -1024.
TEST_F(Sites, ConnectionAndBandwidthLimits) {
    make_site("4", "carol", "D:\\www\\carol\\web");
    const struct {
        const char* member;
        Variant argument;
        const char* property;
        int32_t stored;
    } cases[] = {
        {"iisnummax", Variant(int32_t{0}), "MaxConnections", -1},
        {"iisnummax", Variant("50"), "MaxConnections", 50},
        {"siteiisnum", Variant(int32_t{7}), "MaxConnections", 7},
        {"iisnetwora", Variant(int32_t{100}), "MaxBandwidth", 100 * 1024},
        {"iisnetwora", Variant("0"), "MaxBandwidth", -1},
        {"sitedkmax", Variant("1.5"), "MaxBandwidth", 1536},
        {"sitedkmax", Variant(int32_t{2097151}), "MaxBandwidth", 2097151 * 1024},
        {"iisnetwora", Variant(int32_t{-1}), "MaxBandwidth", -1024},
        {"sitedkmax", Variant("-2097152"), "MaxBandwidth", INT32_MIN},
    };
    // The bounds are exact. 2097151 × 1024 = 2147482624 still fits in 32 bits, and -2097152 × 1024
    // = -2147483648 is INT32_MIN.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + to_text(c.argument));
        EXPECT_EQ(call(c.member, {Variant("4"), c.argument}).value, base::ok());
        EXPECT_EQ(site_value("4", c.property).number(), c.stored);
    }
}

// 2097152 × 1024 = 2^31, one past INT32_MAX, and -2097153 × 1024 is below INT32_MIN. Non-numbers,
// out-of-range doubles, a missing site 6 and a path-like number are refused too.
TEST_F(Sites, LimitsThatCannotBeStoredGiveZeroAndStoreNothing) {
    make_site("5", "dave", "D:\\www\\dave\\web");
    const struct {
        const char* member;
        Variant ifid;
        Variant argument;
    } cases[] = {
        {"iisnetwora", Variant("5"), Variant(int32_t{2097152})},  // 2 GB/s does not fit
        {"iisnetwora", Variant("5"), Variant(int32_t{-2097153})},  // below the 32-bit range
        {"iisnetwora", Variant("5"), Variant("lots")},
        {"sitedkmax", Variant("5"), Variant(4.0e12)},
        {"iisnummax", Variant("5"), Variant("many")},
        {"iisnummax", Variant("5"), Variant(5.0e9)},
        {"iisnummax", Variant("6"), Variant(int32_t{10})},
        {"iisnetwora", Variant("5/ROOT"), Variant(int32_t{10})},
        {"siteiisnum", Variant(""), Variant(int32_t{10})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + to_text(c.ifid) + " " + to_text(c.argument));
        // A refusal answers the 16-bit integer 0, not the ok value the successful calls give.
        EXPECT_EQ(call(c.member, {c.ifid, c.argument}).value, Variant(int16_t{0}));
    }
    // Checked once after all cases, so none of the nine calls may have stored either property.
    EXPECT_FALSE(has_own("5", "MaxBandwidth"));
    EXPECT_FALSE(has_own("5", "MaxConnections"));
}

TEST_F(Sites, AFailedSaveOfALimitGivesZero) {
    make_site("5", "dave", "D:\\www\\dave\\web");
    // With SetInfo failing on site 5, the value is put but never saved. The call answers 0 and the
    // node still holds no MaxConnections.
    add_fault("SetInfo", "*/W3SVC/5");
    EXPECT_EQ(call("iisnummax", {Variant("5"), Variant(int32_t{3})}).value, Variant(int16_t{0}));
    EXPECT_EQ(call("sitedkmax", {Variant("5"), Variant(int32_t{3})}).value, Variant(int16_t{0}));
    EXPECT_FALSE(has_own("5", "MaxConnections"));
}

TEST_F(Sites, IisrebootStartsTheRestartProgram) {
    // 2 answers 0 and starts nothing. 1 and 0 each start iisreset.exe and return ok.
    EXPECT_EQ(call("iisreboot", {Variant(int32_t{2})}).value, Variant(int16_t{0}));
    EXPECT_EQ(call("iisreboot", {Variant("1")}).value, base::ok());
    EXPECT_EQ(call("iisreboot", {Variant(int32_t{0})}).value, base::ok());
    // Started without waiting: look for both records for a while.
    std::vector<metabase::Restart> seen;
    // The program is not waited for, so the two records may land in either order; hence the sort
    // before comparing.
    for (int i = 0; i < 200 && seen.size() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        seen = metabase::list_restarts(*machine);
    }
    ASSERT_EQ(seen.size(), 2u);
    std::vector<std::string> kinds = {seen[0].kind, seen[1].kind};
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<std::string>{"reboot", "restart"}));
}

// Each command line is pinned by a fault rule that matches it exactly: the start
// it refuses is not reported, and the other line still runs.
TEST_F(Sites, IisrebootCommandLinesAndAStartThatFails) {
    // When the "/reboot" line is refused, the record that appears is "restart", and when the plain
    // line is refused it is "reboot". So each line writes the other kind, and both calls still
    // return ok.
    const std::string program = "\"C:\\WINDOWS\\System32\\iisreset.exe\"";
    const struct {
        std::string refused_line;
        const char* recorded;  // by the line that is not refused
    } cases[] = {{program + " /reboot", "restart"}, {program, "reboot"}};
    // Records build up across cases; clearing the fault rules does not remove them. So each case
    // waits for one more record than the case before and checks the newest.
    size_t recorded = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused_line);
        platform::machine::clear_fault_rules(machine->store());
        platform::machine::add_fault_rule(machine->store(),
                                          {0, "process", "CreateProcess", c.refused_line, 2, "refused"});
        EXPECT_EQ(call("iisreboot", {Variant(int32_t{0})}).value, base::ok());
        EXPECT_EQ(call("iisreboot", {Variant("1")}).value, base::ok());
        const auto seen = restarts_after_a_while(recorded + 1);
        ASSERT_EQ(seen.size(), recorded + 1);
        EXPECT_EQ(seen.back().kind, c.recorded);
        recorded = seen.size();
    }
}

TEST_F(Sites, IisrebootGivesItsCodeWhenTheProgramCannotBeLookedFor) {
    // A failing existence check gives -226230 for 0 and 1, and for 2 as well, which otherwise
    // answers 0. So the program is looked for before the number is read.
    platform::machine::add_fault_rule(machine->store(),
                                      {0, "fs", "exists", "C:\\WINDOWS\\System32\\iisreset.exe", 5, "denied"});
    for (const Variant& num : {Variant(int32_t{0}), Variant(int32_t{1}), Variant(int32_t{2})})
        EXPECT_EQ(call("iisreboot", {num}).value, base::code(-226230));
}

TEST_F(Sites, IisrebootWithoutTheProgramGivesItsCode) {
    std::filesystem::remove(win("C:\\WINDOWS\\System32\\iisreset.exe"));
    for (const Variant& num : {Variant(int32_t{0}), Variant(int32_t{1}), Variant(int32_t{2})})
        EXPECT_EQ(call("iisreboot", {num}).value, base::code(-226230));
}

// Only the last folder level is made. D:\www\new is made once and its repeat still returns ok.
// D:\nothere\deeper is not made because its parent is missing. Empty and relative paths also
// return ok, so every call here returns ok.
TEST_F(Sites, CreatsitepathMakesOneLevel) {
    std::filesystem::create_directories(win("D:\\www"));
    const char* paths[] = {"D:\\www\\new", "D:\\www\\new", "D:\\nothere\\deeper", "", "relative\\x"};
    for (const char* path : paths) EXPECT_EQ(call("creatsitepath", {Variant(path)}).value, base::ok()) << path;
    EXPECT_TRUE(std::filesystem::is_directory(win("D:\\www\\new")));
    EXPECT_FALSE(std::filesystem::exists(win("D:\\nothere")));
}

// The file holds 1536 bytes. With spcls 1 the answer is exact: 1536 / 1024 = 1.5. With "0" or
// empty it is rounded up to one 4096-byte cluster, giving 4.0.
TEST_F(Sites, SiteusespaceMeasuresTheRoot) {
    make_site("8", "erin", "D:\\www\\erin\\web");
    std::filesystem::create_directories(win("D:\\www\\erin\\web\\sub"));
    std::ofstream(win("D:\\www\\erin\\web\\sub\\a.bin")) << std::string(1536, 'x');
    EXPECT_EQ(call("siteusespace", {Variant("8"), Variant(int32_t{1})}).value, Variant(1.5));
    // Rounded to whole clusters of 4096 bytes.
    EXPECT_EQ(call("siteusespace", {Variant("8"), Variant("0")}).value, Variant(4.0));
    EXPECT_EQ(call("siteusespace", {Variant("8"), Variant("")}).value, Variant(4.0));
    // A failure on every file-system call makes the measurement answer -700100.
    platform::machine::add_fault_rule(machine->store(), {0, "fs", "*", "*", 70, "denied"});
    EXPECT_EQ(call("siteusespace", {Variant("8"), Variant(int32_t{1})}).value, base::code(-700100));
}

TEST_F(Sites, SiteusespaceWithoutSiteOrRootGivesItsCode) {
    make_site("8", "erin", "D:\\www\\erin\\web");
    // The root folder of site 8 is never made, site 9 does not exist, and "8/ROOT" names no site.
    // Each case answers -700100 for both spcls values.
    for (const Variant& spcls : {Variant(int32_t{0}), Variant(int32_t{1})}) {
        EXPECT_EQ(call("siteusespace", {Variant("8"), spcls}).value, base::code(-700100));
        EXPECT_EQ(call("siteusespace", {Variant("9"), spcls}).value, base::code(-700100));
        EXPECT_EQ(call("siteusespace", {Variant("8/ROOT"), spcls}).value, base::code(-700100));
    }
}

TEST_F(Sites, DelsitepathRemovesTheTree) {
    std::filesystem::create_directories(win("D:\\www\\gone\\web\\deep"));
    std::ofstream(win("D:\\www\\gone\\web\\deep\\a.txt")) << "x";
    // The whole tree under the given folder goes, but its parent D:\www stays. A folder that is
    // not there still returns ok.
    EXPECT_EQ(call("delsitepath", {Variant("D:\\www\\gone")}).value, base::ok());
    EXPECT_FALSE(std::filesystem::exists(win("D:\\www\\gone")));
    EXPECT_TRUE(std::filesystem::exists(win("D:\\www")));
    EXPECT_EQ(call("delsitepath", {Variant("D:\\www\\never")}).value, base::ok());
}

TEST_F(Sites, DelsitepathRefusesRootsRelativePathsAndWindir) {
    std::filesystem::create_directories(win("D:\\www"));
    std::ofstream(win("D:\\keep.txt")) << "x";
    // These paths cover drive roots with and without a backslash, a path climbing out with "..",
    // relative and empty paths, a UNC share, and the Windows folder in either letter case.
    const char* refused[] = {"D:\\", "d:", "D:\\www\\..", "www", ".\\www", "", "\\\\server\\share\\www",
                             "C:\\WINDOWS", "c:\\windows\\system32", "C:\\"};
    // A refusal also answers ok. The checks below, not the result, prove that nothing was deleted.
    for (const char* path : refused) EXPECT_EQ(call("delsitepath", {Variant(path)}).value, base::ok()) << path;
    EXPECT_TRUE(std::filesystem::exists(win("D:\\keep.txt")));
    EXPECT_TRUE(std::filesystem::exists(win("D:\\www")));
    EXPECT_TRUE(std::filesystem::exists(win("C:\\WINDOWS\\System32\\iisreset.exe")));
}

TEST_F(Sites, DelsitepathLeavesTheComponentFolder) {
    // Drive E: mounted on the component folder.
    std::filesystem::create_directories(component / "isapi");
    std::ofstream(component / "isapi" / "SubDomain.ini") << "x";
    // Drive E: is linked to the component folder, so E:\isapi names a folder inside it. It must
    // survive even though the path looks like an ordinary site folder.
    std::filesystem::create_directory_symlink(component, platform::fs::drive_root(*machine, 'e'));
    EXPECT_EQ(call("delsitepath", {Variant("E:\\isapi")}).value, base::ok());
    EXPECT_TRUE(std::filesystem::exists(component / "isapi" / "SubDomain.ini"));
}

}  // namespace
}  // namespace vestra::testing
