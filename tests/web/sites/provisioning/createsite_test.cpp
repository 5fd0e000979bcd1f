// createsite: what a new site gets, the choices that shape it, and what each
// failure leaves behind.
#include <fstream>

#include "platform/machine/machine_key_lock.h"
#include "platform/quota/directory_quotas.h"
#include "support/held_turn.h"
#include "web/sites/provisioning/site_fixture.h"

namespace vestra::testing {
namespace {

// The fixture's create merges the given changes into the site defaults and returns the result
// text. args keeps the last call's arguments, as the number test reads.
class CreateSite : public SiteMachine {};

TEST_F(CreateSite, MakesTheWholeSite) {
    ASSERT_EQ(create({{"idip", "10.0.0.5"}, {"webport", "8080"}, {"domain", "bob.cn"}, {"iisnum", "30"},
                      {"maxnum", "100"}, {"doc", "home.html"}}),
              "1");
    const std::string node = site("1");
    EXPECT_EQ(prop(node, "ServerBindings").list(),
              (metabase::List{"10.0.0.5:8080:bob.example.com", "10.0.0.5:8080:bob.cn", "10.0.0.5:8080:www.bob.cn"}));
    // ServerComment is the account name with a fixed suffix.
    EXPECT_EQ(prop(node, "ServerComment").text(), "bob网站");
    EXPECT_EQ(prop(node, "AnonymousUserName").text(), "bob");
    EXPECT_EQ(prop(node, "AnonymousUserPass").text(), "Pa55-word");
    EXPECT_EQ(prop(node, "KeyType").text(), "IIsWebServer");
    EXPECT_TRUE(prop(node, "EnableDefaultDoc").boolean());
    EXPECT_EQ(prop(node, "LogFileDirectory").text(), "C:\\www\\bob\\logfiles");
    EXPECT_FALSE(has_own(node, "AppPoolID"));
    EXPECT_EQ(prop(node, "MaxConnections").number(), 30);
    EXPECT_EQ(prop(node, "MaxBandwidth").number(), 100 * 1024);
    EXPECT_EQ(prop(node, "LogType").number(), 1);
    EXPECT_EQ(prop(node, "DefaultDoc").text(), "home.html");
    EXPECT_TRUE(prop(node + "/ROOT", "AspEnableParentPaths").boolean());
    EXPECT_TRUE(node_exists(node + "/Filters"));

    const std::string root = node + "/ROOT";
    EXPECT_EQ(prop(root, "Path").text(), "C:\\www\\bob\\web");
    EXPECT_TRUE(prop(root, "AccessRead").boolean());
    EXPECT_TRUE(prop(root, "AccessScript").boolean());
    EXPECT_EQ(prop(root, "AppFriendlyName").text(), "默认应用程序");
    EXPECT_TRUE(has_own(root, "AppRoot"));

    // The home gets web, logfiles\W3SVC1 (named after site number 1) and datafiles.
    for (const char* f : {"C:\\www\\bob\\web", "C:\\www\\bob\\logfiles\\W3SVC1", "C:\\www\\bob\\datafiles"})
        EXPECT_TRUE(folder(f)) << f;
    EXPECT_TRUE(logs_on("bob", "Pa55-word"));
    ASSERT_EQ(volume_quotas().size(), 1u);
    EXPECT_EQ(volume_quotas()[0].account, "bob");
    // One volume quota for bob of 50 * 1048576 = 52428800.
    EXPECT_EQ(volume_quotas()[0].limit, 50 * 1048576);
    // An FTP virtual directory named after the account points at the home folder.
    EXPECT_EQ(prop("IIS://127.0.0.1/MSFTPSVC/1/ROOT/bob", "Path").text(), "C:\\www\\bob");
    const auto dacl = platform::security::get_file_security(*machine, "C:\\www\\bob");
    ASSERT_FALSE(dacl.empty());
    // The last entry of the home folder's DACL belongs to bob.
    EXPECT_EQ(dacl.back().sid, account("bob")->sid);
    EXPECT_EQ(dacl.back().mask, 0x1301BF);
    EXPECT_EQ(dacl.back().flags, 3);
}

TEST_F(CreateSite, BindingsWithoutDomainAndDefaultPort) {
    // With an empty host domain and defaults elsewhere, the single binding is an empty address,
    // port 80 and "bob." with nothing after the dot.
    ASSERT_EQ(create({{"hostdomain", ""}, {"iisnum", Variant()}, {"maxnum", int32_t{0}}}), "1");
    EXPECT_EQ(prop(site("1"), "ServerBindings").list(), metabase::List{":80:bob."});
    // Limits of 0 are left as IIS gives them.
    EXPECT_FALSE(has_own(site("1"), "MaxConnections"));
    EXPECT_FALSE(has_own(site("1"), "MaxBandwidth"));
}

// Taken numbers are found from one listing of the web service's children, or,
// when that listing fails, by binding each number.
TEST_F(CreateSite, TakesTheFirstFreeNumberAndWritesItBack) {
    // Runs twice. The second pass makes the Children listing fail, so taken numbers are found by
    // binding each one.
    for (const bool listing_fails : {false, true}) {
        SCOPED_TRACE(listing_fails ? "listing fails" : "listing");
        ASSERT_EQ(create({{"ifid", "5"}, {"ftpuser", "five"}}), "5");
        ASSERT_EQ(create({{"ifid", "6"}, {"ftpuser", "six"}}), "6");
        // Any node of that number takes it, a site or not.
        metabase::bind(*machine, "IIS://127.0.0.1/W3SVC").create("IIsWebDirectory", "7").set_info();
        if (listing_fails) fault("metabase", "Children", "IIS://127.0.0.1/W3SVC");
        // 5 and 6 are sites and 7 is the node above, so ifid 5 ends on 8.
        EXPECT_EQ(create({{"ifid", int32_t{5}}}), "8");
        // The chosen number is written back into the first argument as an int32.
        EXPECT_EQ(args[0], Variant(int32_t{8}));
        EXPECT_TRUE(folder("C:\\www\\bob\\logfiles\\W3SVC8"));
        EXPECT_EQ(prop(site("8"), "AnonymousUserName").text(), "bob");
        // A number past the sites is used as it is.
        EXPECT_EQ(create({{"ifid", "20"}, {"ftpuser", "carol"}}), "20");
        // TearDown and SetUp give the second pass a fresh machine.
        TearDown();
        SetUp();
    }
}

// Nothing reserves a number before the site node is created: a number being
// created by another call looks free, and this call's Create then fails.
TEST_F(CreateSite, ANumberBeingCreatedElsewhereFailsTheCreate) {
    // The other node is held without set_info. Number 1 is chosen, Create fails with -500101, and
    // no account, folder or quota is made.
    auto other = metabase::bind(*machine, "IIS://127.0.0.1/W3SVC").create("IIsWebServer", "1");
    EXPECT_EQ(create(), "-500101");
    EXPECT_EQ(args[0], Variant(int32_t{1}));
    EXPECT_FALSE(account("bob"));
    EXPECT_FALSE(folder("C:\\www\\bob"));
    EXPECT_TRUE(volume_quotas().empty());
}

TEST_F(CreateSite, NamesThatFailTheChecksMakeNothing) {
    // Refused are account names with underscore, space, dot, path text, empty or "0"; domains with
    // underscore, space or non-ASCII; address or port text that adds binding parts or CR LF; ports
    // out of range or not numeric.
    const Named cases[] = {
        {{"ftpuser", "bo_b"}}, {{"ftpuser", "bo b"}},        {{"ftpuser", "bob.x"}},  {{"ftpuser", "..\\x"}},
        {{"ftpuser", ""}},     {{"domain", "a_b.cn"}},       {{"domain", "a b.cn"}},  {{"hostdomain", "x_y"}},
        {{"hostdomain", "例子.cn"}}, {{"ftpuser", "0"}},  // "0" is the lookups' missing site
        // Bindings only from an address and a port.
        {{"idip", "1.2.3.4:80:evil.com"}}, {{"idip", "1.2.3.4\r\n"}}, {{"webport", "80:evil.com"}},
        {{"webport", "99999"}}, {{"webport", "abc"}},
    };
    for (const Named& c : cases) {
        SCOPED_TRACE(c.begin()->first + "=" + base::to_text(c.begin()->second));
        EXPECT_EQ(create(c), "-601235");
    }
    EXPECT_FALSE(node_exists(site("1")));
    // C:\www stays empty after every refused case.
    EXPECT_TRUE(std::filesystem::is_empty(win("C:\\www")));
    EXPECT_FALSE(account("bob"));
    // Upper-case letters pass both checks.
    EXPECT_EQ(create({{"ftpuser", "Bob-2"}, {"domain", "Bob.CN"}}), "1");
}

// Built-in, IIS, support and service accounts and groups, and home folders in
// or around windir or the component folder: refused before anything is made.
TEST_F(CreateSite, ProtectedAccountsAndFoldersMakeNothing) {
    // make_host runs after the component folder is set so the new host sees it.
    component = win("C:\\vestra\\agent");
    std::filesystem::create_directories(component);
    host = make_host();
    // The windir DACL entry count is recorded to show nothing was granted there.
    const size_t windir_dacl = dacl_entries("C:\\WINDOWS");
    // Reserved account names, and path and name pairs that make the home windir itself, a folder
    // inside it, the component folder, its parent or a folder inside it, plus the relative path
    // "www".
    const Named cases[] = {
        {{"ftpuser", "administrator"}},  {{"ftpuser", "Guest"}},          {{"ftpuser", "SUPPORT_388945a0"}},
        {{"ftpuser", "IUSR_new"}},       {{"ftpuser", "iwam_x"}},         {{"ftpuser", "easymailsvc"}},
        {{"ftpuser", "IIS_WPG"}},        {{"ftpuser", "WINDOWS"}, {"path", "C:"}},
        {{"ftpuser", "system32"}, {"path", "C:\\WINDOWS"}}, {{"ftpuser", "agent"}, {"path", "C:\\Vestra"}},
        {{"ftpuser", "vestra"}, {"path", "C:"}},           {{"ftpuser", "web"}, {"path", "C:\\vestra\\agent"}},
        {{"ftpuser", "bob"}, {"path", "www"}},
    };
    for (const Named& c : cases) {
        SCOPED_TRACE(base::to_text(c.begin()->second) + " in " + base::to_text(c.contains("path") ? c.at("path") : ""));
        // Every case gives -601235 and nothing is made.
        EXPECT_EQ(create(c), "-601235");
    }
    EXPECT_FALSE(node_exists(site("1")));
    EXPECT_TRUE(volume_quotas().empty());
    EXPECT_FALSE(account("IUSR_new"));
    EXPECT_FALSE(logs_on("Guest", "Pa55-word"));
    EXPECT_EQ(dacl_entries("C:\\WINDOWS"), windir_dacl);
    EXPECT_FALSE(folder("C:\\WINDOWS\\system32\\web"));
    EXPECT_FALSE(folder("C:\\vestra\\agent\\web"));
    EXPECT_FALSE(node_exists("IIS://127.0.0.1/W3SVC/AppPools/Guest"));
}

// The members that make a home folder, point an FTP folder at one or grant an
// account rights on one never do so in or around windir or the component
// folder, and no built-in, service or group account gets an FTP folder.
TEST_F(CreateSite, FolderMembersRefuseProtectedFoldersAndAccounts) {
    component = win("C:\\vestra\\agent");
    std::filesystem::create_directories(component);
    host = make_host();
    // A "system32" account is made first, so the ftpcreat refusal below comes from the folder, not
    // from a missing account.
    ASSERT_EQ(text_of(call("adduser", {Variant("system32"), Variant("Pw-1"), Variant("Users"), Variant(""),
                                        Variant("")})),
              "1");
    const size_t system32_dacl = dacl_entries("C:\\WINDOWS\\system32");
    const size_t component_dacl = dacl_entries("C:\\vestra\\agent");
    const struct {
        const char* member;
        std::vector<Variant> args;
        const char* result;
    } cases[] = {
        {"foldercreat", {Variant("1"), Variant("C:\\WINDOWS"), Variant("system32"), Variant("default")}, "1"},
        {"foldercreat", {Variant("1"), Variant("C:\\vestra"), Variant("agent"), Variant("")}, "1"},
        {"foldercreat", {Variant("1"), Variant("C:"), Variant("vestra"), Variant("")}, "1"},
        {"ftpcreat", {Variant("1"), Variant("system32"), Variant("C:\\WINDOWS")}, "0"},
        {"ftpcreat", {Variant("1"), Variant("web"), Variant("C:\\vestra\\agent")}, "0"},
        {"ftpcreat", {Variant("1"), Variant("WINDOWS"), Variant("C:")}, "0"},
        {"iisCacls", {Variant("C:\\WINDOWS"), Variant("system32"), Variant("VM"), Variant("3")}, "0"},
        {"iisCacls", {Variant("C:\\vestra"), Variant("agent"), Variant("VM"), Variant("3")}, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_of(call(c.member, c.args)), c.result) << c.member << " " << base::to_text(c.args[1]);
    // Names differing by case, a trailing dot or a leading space, built-in groups and service
    // accounts are all refused.
    for (const char* name : {"Administrator", "administrator.", " Guest", "SYSTEM", "IUSR_x", "easymailsvc",
                             "Administrators", "Everyone", "SUPPORT_388945a0"})
        EXPECT_EQ(text_of(call("ftpcreat", {Variant("1"), Variant(name), Variant("C:\\www")})), "0") << name;
    // No FTP folder was made by any refused call.
    EXPECT_TRUE(metabase::bind(*machine, "IIS://127.0.0.1/MSFTPSVC/1/ROOT").children().empty());
    EXPECT_FALSE(folder("C:\\WINDOWS\\system32\\web"));
    EXPECT_FALSE(folder("C:\\vestra\\agent\\web"));
    EXPECT_FALSE(folder("C:\\vestra\\web"));
    EXPECT_EQ(dacl_entries("C:\\WINDOWS\\system32"), system32_dacl);
    EXPECT_EQ(dacl_entries("C:\\vestra\\agent"), component_dacl);
    // A home folder of a base folder goes on as before.
    EXPECT_EQ(text_of(call("ftpcreat", {Variant("1"), Variant("bob"), Variant("C:\\www")})), "1");
}

// The site operations take the account's turn too: one that cannot have it in
// time fails with the lock's error, and nothing is made or removed.
TEST_F(CreateSite, SiteOperationsTakeTheAccountsTurn) {
    // A wait of zero makes a held turn fail at once with the lock's error text.
    machine->set_setting("lock_wait_seconds", "0");
    const std::string busy = "error " + std::to_string(platform::machine::kLockNotTaken);
    ASSERT_EQ(create({{"ifid", "2"}, {"ftpuser", "carol"}}), "2");
    // The turn is held as "Bob" while create uses "bob", and it still blocks.
    const HeldTurn other_call(machine->root(), "Bob");
    EXPECT_EQ(create(), busy);
    EXPECT_FALSE(node_exists(site("1")));
    EXPECT_FALSE(folder("C:\\www\\bob"));
    EXPECT_FALSE(account("bob"));
    Named restore = site_defaults();
    // hostresumption runs with the defaults minus domain and webpage, and is blocked the same way.
    restore.erase("domain");
    restore.erase("webpage");
    EXPECT_EQ(text_of(run("hostresumption", restore)), busy);
    EXPECT_FALSE(node_exists(site("1")));
    // Carol's turn, held under upper case, blocks deletesite of her site. Site 2 and her account
    // remain.
    const HeldTurn carol_elsewhere(machine->root(), "CAROL");
    EXPECT_EQ(text_of(run("deletesite", {{"ifid", "2"}, {"delfilenum", "1"}})), busy);
    EXPECT_TRUE(node_exists(site("2")));
    EXPECT_TRUE(account("carol"));
}

TEST_F(CreateSite, PoolChoices) {
    // iissapp "" gives no own pool. "1" gives a dedicated pool named after the account, and "4"
    // gives the same with WAMUserName bob. Any other text is used as the pool name and no bob pool
    // is made.
    const struct {
        const char* iissapp;
        const char* pool_id;  // nullptr: no AppPoolID of its own
        bool pool_made;
        const char* identity;
    } cases[] = {
        {"", nullptr, false, nullptr},
        {"1", "bob", true, nullptr},
        {"4", "bob", true, "bob"},
        {"SharedPool", "SharedPool", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iissapp);
        ASSERT_EQ(create({{"iissapp", c.iissapp}, {"cpubfb", "30"}}), "1");
        // A nullptr pool_id means the site must have no AppPoolID of its own.
        if (c.pool_id) {
            EXPECT_EQ(prop(site("1"), "AppPoolID").text(), c.pool_id);
        } else {
            EXPECT_FALSE(has_own(site("1"), "AppPoolID"));
        }
        EXPECT_EQ(node_exists("IIS://127.0.0.1/W3SVC/AppPools/bob"), c.pool_made);
        if (c.identity) {
            EXPECT_EQ(prop("IIS://127.0.0.1/W3SVC/AppPools/bob", "WAMUserName").text(), c.identity);
        }
        // Each case runs on a fresh machine so the bob pool of one case does not carry into the
        // next.
        TearDown();
        SetUp();
    }
}

TEST_F(CreateSite, ExistingPoolOfTheAccountIsUsed) {
    // The account's pool already exists, and create reuses it instead of failing.
    metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/AppPools").create("IIsApplicationPool", "bob").set_info();
    EXPECT_EQ(create({{"iissapp", "1"}}), "1");
    EXPECT_EQ(prop(site("1"), "AppPoolID").text(), "bob");
}

TEST_F(CreateSite, ServerKindOutsideTheTableMakesNoFtpAccount) {
    // Kind 7 matches none of the server kinds, so the site is made but no FTP folder.
    EXPECT_EQ(create({{"servuftpnum", "7"}}), "1");
    EXPECT_FALSE(node_exists("IIS://127.0.0.1/MSFTPSVC/1/ROOT/bob"));
}

TEST_F(CreateSite, IniStoreAccount) {
    std::filesystem::create_directories(win("C:\\servu"));
    std::ofstream(win("C:\\servu") / "ServUDaemon.ini") << "[GLOBAL]\r\n\r\n[Domain1]\r\n";
    // Kind 1 writes the account into the ini file in servupath.
    EXPECT_EQ(create({{"servuftpnum", "1"}, {"servupath", "C:\\servu"}}), "1");
    std::ifstream store(win("C:\\servu\\ServUDaemon.ini"));
    const std::string text((std::istreambuf_iterator<char>(store)), {});
    EXPECT_NE(text.find("[USER=bob|1]"), std::string::npos) << text;
}

TEST_F(CreateSite, DirectoryQuotaOnTheHomeFolder) {
    // quota 2 puts a directory quota on the home: spacenum 20 gives 20 * 1048576 = 20971520, and
    // no volume quota is set.
    EXPECT_EQ(create({{"quota", "2"}, {"spacenum", "20"}}), "1");
    const auto quotas = platform::quota::list_directory_quotas(*machine);
    ASSERT_EQ(quotas.size(), 1u);
    EXPECT_EQ(quotas[0].limit, 20 * 1048576);
    EXPECT_TRUE(volume_quotas().empty());
}

class Templates : public CreateSite {
protected:
    // The template "blue" under component\welcome holds index.htm and img\a.gif. A config file is
    // also placed in the component folder.
    void SetUp() override {
        CreateSite::SetUp();
        std::filesystem::create_directories(component / "welcome" / "blue" / "img");
        std::ofstream(component / "welcome" / "blue" / "index.htm") << "welcome";
        std::ofstream(component / "welcome" / "blue" / "img" / "a.gif") << "GIF";
        std::ofstream(component / "pi_config.ini") << "&secret&All_IP";
    }
    std::string read(const std::string& windows_path) {
        // A missing file yields an empty string, since the failed stream gives no characters.
        std::ifstream in(win(windows_path));
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
};

TEST_F(Templates, CopiedIntoTheNewRoot) {
    // webpage "blue" copies the template tree, subfolder included, into the new web root.
    EXPECT_EQ(create({{"webpage", "blue"}}), "1");
    EXPECT_EQ(read("C:\\www\\bob\\web\\index.htm"), "welcome");
    EXPECT_EQ(read("C:\\www\\bob\\web\\img\\a.gif"), "GIF");
    // Found without regard to case, as every file name.
    for (const char* name : {"BLUE", "Blue"}) {
        SCOPED_TRACE(name);
        // foldercreat's last argument names the template. Upper- and mixed-case names find the
        // same folder.
        EXPECT_EQ(text_of(call("foldercreat", {"2", "C:\\www", name, name})), "1");
        EXPECT_EQ(read("C:\\www\\" + std::string(name) + "\\web\\index.htm"), "welcome");
    }
}

TEST_F(Templates, ExistingHomeGetsTheTemplateButNoLayout) {
    // The home exists before the call.
    std::filesystem::create_directories(win("C:\\www\\bob"));
    std::ofstream(win("C:\\www\\bob") / "index.htm") << "mine";
    // The template still reaches web, but logfiles and datafiles are not made and the home's own
    // file keeps its content.
    EXPECT_EQ(create({{"webpage", "blue"}}), "1");
    EXPECT_EQ(read("C:\\www\\bob\\web\\index.htm"), "welcome");
    EXPECT_EQ(read("C:\\www\\bob\\index.htm"), "mine");
    EXPECT_FALSE(folder("C:\\www\\bob\\logfiles"));
    EXPECT_FALSE(folder("C:\\www\\bob\\datafiles"));
}

TEST_F(Templates, NamesOtherThanOnePlainFolderCopyNothing) {
    // Each name either climbs, has a separator or drive, or is missing. foldercreat still returns
    // "1" and web stays empty.
    for (const char* name : {"..", ".", "blue\\img", "blue/img", "C:blue", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(text_of(call("foldercreat", {"1", "C:\\www", "bob", name})), "1");
        EXPECT_TRUE(std::filesystem::is_empty(win("C:\\www\\bob\\web")));
    }
    // A folder name of ".." or "" makes no web folder above C:\www or at the drive.
    EXPECT_EQ(text_of(call("foldercreat", {"1", "C:\\www", "..", "blue"})), "1");
    EXPECT_EQ(text_of(call("foldercreat", {"1", "C:\\www", "", "blue"})), "1");
    EXPECT_FALSE(folder("C:\\www\\web"));
    EXPECT_FALSE(folder("C:\\web"));
}

// Each failure and what it leaves: the site node stays only after -500102, a
// dedicated pool always stays, everything else this call made is gone.
TEST_F(CreateSite, FailuresUndoWhatTheyMade) {
    // An empty layer means no rule: the changes alone cause the failure. ftpid 9 gives -500104,
    // and each server kind with a missing path gives -500105.
    const struct {
        const char* layer;
        const char* operation;
        const char* target;
        Named changes;
        const char* result;
        bool node_left;
        bool pool_left;
    } cases[] = {
        {"metabase", "Bind", "IIS://127.0.0.1/W3SVC", {}, "-500100", false, false},
        {"metabase", "Create", "IIS://127.0.0.1/W3SVC/1", {}, "-500101", false, false},
        {"metabase", "SetInfo", "IIS://127.0.0.1/W3SVC/1/ROOT", {}, "-500102", true, true},
        {"security", "GetFileSecurity", "C:\\www\\bob", {}, "-500103", false, true},
        {"", "", "", {{"ftpid", "9"}}, "-500104", false, true},
        {"", "", "", {{"servuftpnum", "1"}, {"servupath", "C:\\nowhere"}}, "-500105", false, true},
        {"", "", "", {{"servuftpnum", "2"}, {"servupath", "C:\\nowhere"}}, "-500105", false, true},
        {"", "", "", {{"servuftpnum", "3"}, {"servupath", "C:\\nowhere"}}, "-500105", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        if (*c.layer) fault(c.layer, c.operation, c.target);
        Named changes = c.changes;
        // iissapp 1 is forced so every case has a dedicated pool to check. The pool is made after
        // Create, as the first two rows show.
        changes["iissapp"] = "1";
        EXPECT_EQ(create(changes), c.result);
        EXPECT_EQ(node_exists(site("1")), c.node_left);
        EXPECT_EQ(node_exists("IIS://127.0.0.1/W3SVC/AppPools/bob"), c.pool_left);
        EXPECT_FALSE(folder("C:\\www\\bob"));
        EXPECT_FALSE(account("bob"));
        EXPECT_TRUE(volume_quotas().empty());
        EXPECT_FALSE(node_exists("IIS://127.0.0.1/MSFTPSVC/1/ROOT/bob"));
        // Only after -500102 does site 1 remain, so the next site takes number 2.
        if (c.node_left) {
            platform::machine::clear_fault_rules(machine->store());
            EXPECT_EQ(create({{"ftpuser", "carol"}}), "2");
        }
        // Each case runs on a fresh machine.
        TearDown();
        SetUp();
    }
}

TEST_F(CreateSite, UndoKeepsWhatWasThereBefore) {
    // Before the call, bob's account, a home folder holding keep.txt and a volume quota already
    // exist.
    ASSERT_EQ(text_of(call("ftppas", {"bob", "old-Pa55", "Users"})), "1");
    std::filesystem::create_directories(win("C:\\www\\bob"));
    std::ofstream(win("C:\\www\\bob") / "keep.txt") << "data";
    ASSERT_EQ(text_of(call("disknum", {"bob", "C:\\www", "10"})), "1");
    fault("security", "GetFileSecurity", "C:\\www\\bob");
    // The failure at -500103 undoes only what this call made, so all three stay.
    EXPECT_EQ(create(), "-500103");
    EXPECT_TRUE(account("bob"));
    EXPECT_TRUE(std::filesystem::exists(win("C:\\www\\bob") / "keep.txt"));
    ASSERT_EQ(volume_quotas().size(), 1u);
    EXPECT_FALSE(node_exists(site("1")));
}

TEST_F(CreateSite, UndoRemovesTheDirectoryQuotaItMade) {
    // The directory quota this call made is removed with the home folder.
    EXPECT_EQ(create({{"quota", "2"}, {"ftpid", "9"}}), "-500104");
    EXPECT_FALSE(folder("C:\\www\\bob"));
    EXPECT_TRUE(platform::quota::list_directory_quotas(*machine).empty());
}

TEST_F(CreateSite, UndoKeepsADirectoryQuotaThatWasThere) {
    std::filesystem::create_directories(win("C:\\www\\bob"));
    // A directory quota placed on the home beforehand.
    ASSERT_EQ(text_of(call("addquota", {"C:\\www\\bob", "10", ""})), "1");
    ASSERT_EQ(platform::quota::list_directory_quotas(*machine).size(), 1u);
    // The failed create leaves that earlier quota in place.
    EXPECT_EQ(create({{"quota", "2"}, {"ftpid", "9"}}), "-500104");
    EXPECT_EQ(platform::quota::list_directory_quotas(*machine).size(), 1u);
}

}  // namespace
}  // namespace vestra::testing
