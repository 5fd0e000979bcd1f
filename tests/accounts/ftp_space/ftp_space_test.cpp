// FTP space operations over the server kinds: what each makes, rebuilds and
// removes, the undo paths, and the names that must never reach another folder.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "platform/machine/fault_rules.h"
#include "platform/machine/machine_key_lock.h"
#include "platform/metabase/metabase.h"
#include "platform/quota/directory_quotas.h"
#include "platform/quota/volume_quota.h"
#include "platform/security/file_security.h"
#include "platform/winnt/account_store.h"
#include "platform/winnt/directory.h"
#include "support/held_turn.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {

namespace fs = std::filesystem;
using base::Variant;
using Named = std::map<std::string, std::string>;

class FtpSpace : public TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        fs::create_directories(win("C:\\ftp"));
        // The stores as their FTP servers lay them out: the ini store's file, the
        // archive store's users folder and the account-ini store's domain folder.
        fs::create_directories(win("C:\\servu\\Users"));
        fs::create_directories(win("C:\\servu\\Accounts\\d"));
        std::ofstream(win("C:\\servu\\ServUdaemon.ini"));
    }
    // A hosting account of the name, as a site's creation leaves it: a volume
    // quota entry needs an account to belong to.
    void hosting_account(const char* name) {
        ASSERT_EQ(text_of(call("ftppas", {Variant(name), Variant("pw-0"), Variant("Users")})), "1");
    }

    // ftpspacecreat or ftpresumption, the defaults changed by `changes`.
    std::string space(const char* member, const Named& changes = {}) {
        Named a{{"ftpid", "1"}, {"ftpuser", "alice"}, {"password", "pw-1"}, {"path", "C:\\ftp"}, {"spacenum", "10"},
                {"servuftpnum", "0"}, {"servupath", "C:\\servu"}, {"csnum", "3"}, {"numid", "7"}, {"sdomain", "d"},
                {"usergroup", "Users"}, {"quota", "1"}};
        for (const auto& [k, v] : changes) a[k] = v;
        return text_of(call(member, {Variant(a["ftpid"]), Variant(a["ftpuser"]), Variant(a["password"]),
                                     Variant(a["path"]), Variant(a["spacenum"]), Variant(a["servuftpnum"]),
                                     Variant(a["servupath"]), Variant(a["csnum"]), Variant(a["numid"]),
                                     Variant(a["sdomain"]), Variant(a["usergroup"]), Variant(a["quota"])}));
    }
    std::string del(const std::string& kind, const std::string& user = "alice", const std::string& delfilenum = "1",
                    const std::string& quota = "1") {
        return text_of(call("delftpspace", {Variant("1"), Variant(user), Variant("C:\\ftp"), Variant(kind),
                                            Variant("C:\\servu"), Variant(delfilenum), Variant("d"), Variant(quota)}));
    }

    bool account(const std::string& name) { return platform::winnt::find_account(*machine, name).has_value(); }
    bool logs_on(const std::string& name, const std::string& pw) { return platform::winnt::logon_user(*machine, name, pw); }
    bool ftp_folder(const std::string& name) {
        try {
            platform::metabase::bind(*machine, "IIS://127.0.0.1/MSFTPSVC/1/ROOT/" + name);
            return true;
        } catch (const base::Error&) {
            return false;
        }
    }
    std::optional<int64_t> quota_limit(const std::string& name) {
        for (const auto& e : platform::quota::volume_quota_entries(*machine, 'c'))
            if (e.account == name) return e.limit;
        return std::nullopt;
    }
    // Where each store kind keeps alice's login.
    bool store_login(int kind) {
        switch (kind) {
            case 1: {
                std::ifstream in(win("C:\\servu\\ServUdaemon.ini"), std::ios::binary);
                const std::string text((std::istreambuf_iterator<char>(in)), {});
                return text.find("[USER=alice|1]") != std::string::npos;
            }
            case 2: return fs::exists(win("C:\\servu\\Users\\d\\alice.Archive"));
            case 3: return fs::exists(win("C:\\servu\\Accounts\\d\\users\\alice.ini"));
            default: return false;
        }
    }
    void fault(const char* layer, const char* operation, const char* target) {
        platform::machine::add_fault_rule(machine->store(), {0, layer, operation, target, -7, "injected"});
    }
};

constexpr int64_t kTenMb = 10LL * 1024 * 1024;

TEST_F(FtpSpace, CreateOverTheServerKinds) {
    struct Row {
        const char* kind;
        bool iis_folder;
        int store;
    };
    for (const Row& r : {Row{"0", true, 0}, Row{"1", false, 1}, Row{"2", false, 2}, Row{"3", false, 3},
                         Row{"7", false, 0}}) {
        SCOPED_TRACE(r.kind);
        hosting_account("alice");
        EXPECT_EQ(space("ftpspacecreat", {{"servuftpnum", r.kind}}), "1");
        EXPECT_TRUE(fs::is_directory(win("C:\\ftp\\alice")));
        EXPECT_EQ(quota_limit("alice"), kTenMb);
        EXPECT_EQ(ftp_folder("alice"), r.iis_folder);
        if (r.store) {
            EXPECT_TRUE(store_login(r.store));
        }
        // Only kind 0 gives the account rights on its folder (ftppas keeps the old password).
        const auto dacl = platform::security::get_file_security(*machine, "C:\\ftp\\alice");
        EXPECT_EQ(!dacl.empty() && dacl.back().sid == platform::winnt::find_account(*machine, "alice")->sid,
                  r.iis_folder);
        EXPECT_TRUE(logs_on("alice", "pw-0"));
        EXPECT_EQ(del(r.kind), "1");
        EXPECT_FALSE(fs::exists(win("C:\\ftp\\alice")));
        EXPECT_FALSE(quota_limit("alice"));
        EXPECT_FALSE(account("alice"));
        EXPECT_FALSE(ftp_folder("alice"));
        if (r.store) {
            EXPECT_FALSE(store_login(r.store));
        }
    }
}

TEST_F(FtpSpace, NamesThatFailTheCheckTouchNothing) {
    for (const char* bad : {"", "0", "..", "a\\..\\..", "a b", "a/b"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(space("ftpspacecreat", {{"ftpuser", bad}}), "-601235");
        EXPECT_EQ(space("ftpresumption", {{"ftpuser", bad}}), "-601235");
        EXPECT_EQ(text_of(call("ftpusespace", {Variant("C:\\ftp"), Variant(bad), Variant("1")})),
                  std::string(bad).empty() ? "0" : "-300100");
        EXPECT_EQ(text_of(call("editftpspace", {Variant(bad), Variant("C:\\ftp"), Variant("5"), Variant("1"),
                                                Variant("C:\\servu"), Variant("d"), Variant("1")})),
                  "-801101");
        EXPECT_EQ(text_of(call("ftpfoldercreat", {Variant("C:\\ftp"), Variant(bad)})), "0");
    }
    EXPECT_TRUE(fs::is_empty(win("C:\\ftp")));
    EXPECT_EQ(fs::file_size(win("C:\\servu\\ServUdaemon.ini")), 0u);
    EXPECT_TRUE(fs::is_empty(win("C:\\servu\\Users")));
}

TEST_F(FtpSpace, UndoRemovesOnlyWhatTheCallMade) {
    // Kind 0 whose rights entry cannot be written: everything made is taken back.
    fault("security", "*", "*");
    EXPECT_EQ(space("ftpspacecreat"), "-500103");
    EXPECT_FALSE(fs::exists(win("C:\\ftp\\alice")));
    EXPECT_FALSE(quota_limit("alice"));
    EXPECT_FALSE(account("alice"));
    EXPECT_FALSE(ftp_folder("alice"));
    // An account, a folder and a quota that were there before the call stay.
    platform::winnt::insert_user(*machine, "carol", "", "", 65536);
    fs::create_directories(win("C:\\ftp\\carol"));
    ASSERT_EQ(text_of(call("disknum", {Variant("carol"), Variant("C:\\ftp"), Variant("3")})), "1");
    EXPECT_EQ(space("ftpspacecreat", {{"ftpuser", "carol"}}), "-500103");
    EXPECT_TRUE(account("carol"));
    EXPECT_TRUE(fs::is_directory(win("C:\\ftp\\carol")));
    EXPECT_TRUE(quota_limit("carol"));  // with the limit the call set
    // A directory quota made by the call goes with the folder it made.
    EXPECT_EQ(space("ftpspacecreat", {{"ftpuser", "dave"}, {"quota", "2"}}), "-500103");
    EXPECT_FALSE(fs::exists(win("C:\\ftp\\dave")));
    EXPECT_TRUE(platform::quota::list_directory_quotas(*machine).empty());
    platform::machine::clear_fault_rules(machine->store());
    EXPECT_EQ(space("ftpspacecreat", {{"ftpuser", "erin"}, {"quota", "2"}, {"servuftpnum", "3"}, {"sdomain", "none"}}),
              "-500105");
    EXPECT_FALSE(fs::exists(win("C:\\ftp\\erin")));
    EXPECT_TRUE(platform::quota::list_directory_quotas(*machine).empty());

    // Kind 2 over an existing record: the add refuses, the quota goes again.
    hosting_account("alice");
    fs::create_directories(win("C:\\servu\\Users\\d"));
    std::ofstream(win("C:\\servu\\Users\\d\\alice.Archive")) << "kept";
    fs::create_directories(win("C:\\ftp\\alice"));
    EXPECT_EQ(space("ftpspacecreat", {{"servuftpnum", "2"}}), "-500105");
    EXPECT_FALSE(quota_limit("alice"));
    EXPECT_TRUE(fs::is_directory(win("C:\\ftp\\alice")));
    EXPECT_EQ(fs::file_size(win("C:\\servu\\Users\\d\\alice.Archive")), 4u);
}

TEST_F(FtpSpace, ResumptionRebuildsAccountQuotaAndLogin) {
    // Kind 1 on a store without the account: the delete changes nothing, the add writes it.
    EXPECT_EQ(space("ftpresumption", {{"servuftpnum", "1"}, {"password", "new"}}), "1");
    EXPECT_TRUE(store_login(1));
    EXPECT_TRUE(logs_on("alice", "new"));
    EXPECT_EQ(quota_limit("alice"), kTenMb);
    EXPECT_FALSE(fs::exists(win("C:\\ftp\\alice")));  // no folder is made

    // A missing store folder: the account and quota made anew are removed again.
    EXPECT_EQ(space("ftpresumption", {{"servuftpnum", "1"}, {"servupath", "C:\\none"}}), "-500105");
    EXPECT_FALSE(account("alice"));
    EXPECT_FALSE(quota_limit("alice"));
}

// Built-in, IIS, support and service accounts, groups, and home folders in or
// around windir or the component folder: refused before anything is made.
TEST_F(FtpSpace, ProtectedAccountsAndFoldersAreRefused) {
    component = win("C:\\vestra\\agent");
    fs::create_directories(component);
    host = make_host();
    platform::winnt::insert_user(*machine, "IUSR_WEB9", "", "", 65536);
    const auto dacl_of = [&](const char* folder) {
        return platform::security::get_file_security(*machine, folder).size();
    };
    const size_t system32_dacl = dacl_of("C:\\WINDOWS\\System32");
    const Named cases[] = {
        {{"ftpuser", "Administrator"}}, {{"ftpuser", "GUEST"}},        {{"ftpuser", "support_388945a0"}},
        {{"ftpuser", "iusr_web9"}},     {{"ftpuser", "IWAM_new"}},     {{"ftpuser", "EasyMailSvc"}},
        {{"ftpuser", "Administrators"}, {"usergroup", "Administrators"}},
        {{"ftpuser", "EasyMailSvc"}, {"usergroup", "Administrators"}},
        {{"ftpuser", "system32"}, {"path", "C:\\WINDOWS"}},  {{"ftpuser", "WINDOWS"}, {"path", "C:"}},
        {{"ftpuser", "agent"}, {"path", "C:\\vestra"}},      {{"ftpuser", "vestra"}, {"path", "C:"}},
        {{"ftpuser", "isapi"}, {"path", "C:\\VESTRA\\agent"}}, {{"ftpuser", "x"}, {"path", "ftp"}},
    };
    for (const char* member : {"ftpspacecreat", "ftpresumption"}) {
        for (const char* kind : {"0", "1", "7"}) {
            for (const Named& c : cases) {
                Named changes = c;
                changes["servuftpnum"] = kind;
                SCOPED_TRACE(std::string(member) + " " + kind + " " + c.begin()->second + " " +
                             (c.contains("path") ? c.at("path") : ""));
                EXPECT_EQ(space(member, changes), "-601235");
            }
        }
    }
    EXPECT_TRUE(platform::quota::volume_quota_entries(*machine, 'c').empty());
    for (const char* name : {"Administrator", "Guest", "EasyMailSvc"}) {
        EXPECT_TRUE(account(name)) << name;
        EXPECT_FALSE(logs_on(name, "pw-1")) << name;
    }
    const int64_t mail_service = platform::winnt::find_account(*machine, "EasyMailSvc")->id;
    for (const auto& group : platform::winnt::groups_of(*machine, mail_service)) EXPECT_NE(group.name, "Administrators");
    EXPECT_FALSE(account("IWAM_new"));
    EXPECT_EQ(dacl_of("C:\\WINDOWS\\System32"), system32_dacl);
    EXPECT_FALSE(fs::exists(component / "isapi"));
    EXPECT_FALSE(ftp_folder("system32"));
    EXPECT_FALSE(ftp_folder("agent"));
    EXPECT_TRUE(fs::is_empty(win("C:\\ftp")));
    EXPECT_EQ(fs::file_size(win("C:\\servu\\ServUdaemon.ini")), 0u);
}

// Six processes making one new account at once, in two stores: each store's
// winner keeps its folder and quota, since a loser's undo takes back only what
// it made itself. Without turns per account a loser removed the folder it
// happened to make in about half the rounds.
TEST_F(FtpSpace, OneAccountMadeBySixProcessesAtOnceKeepsItsFolderAndQuota) {
    fs::create_directories(win("C:\\servu\\Users\\d"));
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const fs::path results = dir / "results";
        fs::create_directories(results);
        ASSERT_TRUE(run_children(6, [&](host::HostObject& child_host, int child) {
            const char* kind = child % 2 == 0 ? "2" : "3";
            // Letter cases differ: one account all the same.
            std::vector<Variant> args{"1", child < 3 ? "Dave" : "dave", "pw", "C:\\ftp", "10", kind, "C:\\servu",
                                      "3", "7", "d", "Users", "2"};
            const auto result = child_host.invoke("ftpspacecreat", args);
            std::ofstream(results / (std::string(kind) + "-" + std::to_string(child))) << text_of(result);
            return result.ok();
        }));
        std::map<std::string, int> wins;
        for (const auto& entry : fs::directory_iterator(results)) {
            std::ifstream in(entry.path());
            std::string text;
            in >> text;
            ASSERT_TRUE(text == "1" || text == "-500105") << text;
            wins[entry.path().filename().string().substr(0, 1)] += text == "1";
        }
        EXPECT_EQ(wins["2"], 1);
        EXPECT_EQ(wins["3"], 1);
        const auto home = fs::directory_iterator(win("C:\\ftp"));
        ASSERT_NE(home, fs::directory_iterator());
        EXPECT_TRUE(fs::is_directory(home->path()));
        const auto quotas = platform::quota::list_directory_quotas(*machine);
        ASSERT_EQ(quotas.size(), 1u);
        EXPECT_EQ(quotas[0].limit, kTenMb);

        fs::remove_all(results);
        fs::remove_all(win("C:\\ftp"));
        fs::create_directories(win("C:\\ftp"));
        fs::remove_all(win("C:\\servu\\Users\\d"));
        fs::create_directories(win("C:\\servu\\Users\\d"));
        fs::remove_all(win("C:\\servu\\Accounts\\d\\users"));
        platform::quota::delete_directory_quota(*machine, quotas[0].folder);
    }
}

TEST_F(FtpSpace, DeleteKeepsEverythingWhenTheStoreRefuses) {
    hosting_account("alice");
    ASSERT_EQ(space("ftpspacecreat", {{"servuftpnum", "3"}}), "1");
    fs::remove(win("C:\\servu\\Accounts\\d\\users\\alice.ini"));
    EXPECT_EQ(del("3"), "-300100");
    EXPECT_TRUE(fs::is_directory(win("C:\\ftp\\alice")));
    EXPECT_TRUE(quota_limit("alice"));
    EXPECT_TRUE(account("alice"));

    // Kind 0 without an IIS FTP folder still removes the quota and the account.
    EXPECT_EQ(del("0", "alice", "0"), "1");
    EXPECT_TRUE(fs::is_directory(win("C:\\ftp\\alice")));
    EXPECT_FALSE(quota_limit("alice"));
    EXPECT_FALSE(account("alice"));
}

// While another call has the account's turn (in any letter case), a call that
// cannot wait longer fails with the lock's error and makes or removes nothing;
// another account goes on.
TEST_F(FtpSpace, ACallThatCannotHaveTheAccountsTurnChangesNothing) {
    machine->set_setting("lock_wait_seconds", "0");
    const std::string busy = "error " + std::to_string(platform::machine::kLockNotTaken);
    {
        const HeldTurn other_call(machine->root(), "ALICE");
        EXPECT_EQ(space("ftpspacecreat"), busy);
        EXPECT_EQ(space("ftpresumption"), busy);
        EXPECT_EQ(space("ftpspacecreat", {{"ftpuser", "bob"}}), "1");
        EXPECT_FALSE(fs::exists(win("C:\\ftp\\alice")));
        EXPECT_FALSE(account("alice"));
        EXPECT_FALSE(quota_limit("alice"));
        EXPECT_EQ(del("0", "bob"), "1");
    }
    ASSERT_EQ(space("ftpspacecreat"), "1");
    {
        const HeldTurn other_call(machine->root(), "alice");
        EXPECT_EQ(del("0"), busy);
        EXPECT_TRUE(fs::is_directory(win("C:\\ftp\\alice")));
        EXPECT_TRUE(account("alice"));
    }
}

TEST_F(FtpSpace, ADirectoryQuotaLeavesWithItsFolder) {
    ASSERT_EQ(space("ftpspacecreat", {{"servuftpnum", "1"}, {"quota", "2"}}), "1");
    ASSERT_EQ(platform::quota::list_directory_quotas(*machine).size(), 1u);
    EXPECT_EQ(text_of(call("delftpspace", {Variant("1"), Variant("ALICE"), Variant("C:\\FTP"), Variant("1"),
                                           Variant("C:\\servu"), Variant("1"), Variant("d"), Variant("2")})),
              "1");
    EXPECT_FALSE(fs::exists(win("C:\\ftp\\alice")));
    EXPECT_TRUE(platform::quota::list_directory_quotas(*machine).empty());
    // A later account at that path gets its own limit, not the old one.
    ASSERT_EQ(space("ftpspacecreat", {{"servuftpnum", "1"}, {"quota", "2"}, {"spacenum", "20"}}), "1");
    const auto quotas = platform::quota::list_directory_quotas(*machine);
    ASSERT_EQ(quotas.size(), 1u);
    EXPECT_EQ(quotas[0].limit, 20LL * 1024 * 1024);
}

TEST_F(FtpSpace, DeleteRemovesOnlyOneAccountsOwnFolder) {
    fs::create_directories(win("C:\\ftp\\x"));
    // An empty name would name the base folder itself; "Windows" below "C:" is windir.
    EXPECT_EQ(del("7", ""), "1");
    EXPECT_TRUE(fs::is_directory(win("C:\\ftp\\x")));
    EXPECT_EQ(text_of(call("delftpspace", {Variant("1"), Variant("Windows"), Variant("C:"), Variant("7"),
                                           Variant(""), Variant("1"), Variant(""), Variant("1")})),
              "1");
    EXPECT_TRUE(fs::is_directory(win("C:\\Windows\\System32")));
    // A built-in account of the name stays.
    EXPECT_EQ(del("0", "Guest"), "1");
    EXPECT_TRUE(account("Guest"));
}

TEST_F(FtpSpace, PasswordChanges) {
    auto edit = [&](const char* user, const char* kind, const char* servupath = "C:\\servu") {
        return text_of(call("editftppass", {Variant(user), Variant("changed"), Variant(kind), Variant(servupath),
                                            Variant("d")}));
    };
    // Kind 0 answers 1 whether or not the account exists; only hosting accounts change.
    EXPECT_EQ(edit("nobody", "0"), "1");
    EXPECT_EQ(edit("Guest", "0"), "1");
    EXPECT_FALSE(logs_on("Guest", "changed"));
    ASSERT_EQ(space("ftpspacecreat"), "1");
    EXPECT_EQ(edit("alice", "0"), "1");
    EXPECT_TRUE(logs_on("alice", "changed"));
    // Stores: 1 when the method wrote, else -801101; other kinds change nothing.
    EXPECT_EQ(edit("alice", "2"), "-801101");
    EXPECT_EQ(edit("alice", "1", "C:\\none"), "-801101");
    EXPECT_EQ(edit("alice", "7"), "1");
    ASSERT_EQ(space("ftpspacecreat", {{"ftpuser", "bob"}, {"servuftpnum", "2"}}), "1");
    EXPECT_EQ(edit("bob", "2"), "1");
}

TEST_F(FtpSpace, SpaceChangesByAccountAndBySite) {
    auto edit = [&](const char* kind, const char* spacenum = "20") {
        return call("editftpspace", {Variant("alice"), Variant("C:\\ftp"), Variant(spacenum), Variant(kind),
                                     Variant("C:\\servu"), Variant("d"), Variant("1")});
    };
    hosting_account("alice");
    ASSERT_EQ(space("ftpspacecreat", {{"servuftpnum", "1"}}), "1");
    EXPECT_EQ(text_of(edit("1")), "1");
    EXPECT_EQ(quota_limit("alice"), 20LL * 1024 * 1024);
    // The store refuses, the quota keeps its new limit.
    EXPECT_EQ(text_of(edit("3", "30")), "-801101");
    EXPECT_EQ(quota_limit("alice"), 30LL * 1024 * 1024);
    // Errors are not caught: a space that is not a number reaches the caller.
    EXPECT_FALSE(edit("1", "lots").ok());

    // By site: the site's account and its root without "\web".
    add_site("5", "C:\\ftp\\alice\\web");
    auto site = platform::metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/5");
    site.put("AnonymousUserName", std::string("alice"));
    site.set_info();
    auto setspace = [&](const char* ifid, const char* kind) {
        return text_of(call("setspace", {Variant(ifid), Variant("40"), Variant(kind), Variant("C:\\servu"),
                                         Variant("d"), Variant("1")}));
    };
    EXPECT_EQ(setspace("9", "0"), "-801100");
    EXPECT_EQ(setspace("5", "3"), "-801101");
    EXPECT_EQ(quota_limit("alice"), 30LL * 1024 * 1024);
    EXPECT_EQ(setspace("5", "0"), "1");
    EXPECT_EQ(quota_limit("alice"), 40LL * 1024 * 1024);
    add_site("6", "C:\\ftp\\alice");
    EXPECT_EQ(setspace("6", "0"), "-801100");
}

TEST_F(FtpSpace, UsedSpace) {
    fs::create_directories(win("C:\\ftp\\alice\\sub"));
    std::ofstream(win("C:\\ftp\\alice\\sub\\a.bin")) << std::string(1536, 'x');
    auto used = [&](const char* path, const char* user, const char* spcls) {
        return text_of(call("ftpusespace", {Variant(path), Variant(user), Variant(spcls)}));
    };
    EXPECT_EQ(used("C:\\ftp", "alice", "1"), "1.5");
    EXPECT_EQ(used("C:\\ftp\\alice", "", "1"), "1.5");
    EXPECT_EQ(used("C:\\ftp", "alice", "0"), "4");  // one 4 KB cluster
    EXPECT_EQ(used("C:\\ftp", "bob", "1"), "-300100");
    // A folder that is there but cannot be measured gives no figure either.
    fault("fs", "usage", "*");
    EXPECT_EQ(used("C:\\ftp", "alice", "1"), "-300100");
    EXPECT_EQ(used("C:\\ftp", "alice", "0"), "-300100");
}

// With no FTP login to make, the result is the quota step's own, never a 1 that
// reads as success.
TEST_F(FtpSpace, OtherServerKindsGiveTheQuotaStepsResult) {
    hosting_account("alice");
    for (const char* member : {"ftpspacecreat", "ftpresumption"}) {
        SCOPED_TRACE(member);
        EXPECT_EQ(space(member, {{"servuftpnum", "7"}}), "1");
        // The volume quota's error reaches the caller.
        EXPECT_EQ(space(member, {{"servuftpnum", "7"}, {"spacenum", "lots"}}), "error 13");
        fault("quota", "AddUser", "*");
        EXPECT_EQ(space(member, {{"servuftpnum", "7"}}), "error -7");
        platform::machine::clear_fault_rules(machine->store());
    }
    fs::remove(win("C:\\WINDOWS\\System32\\dirquota.exe"));
    EXPECT_EQ(space("ftpspacecreat", {{"servuftpnum", "7"}, {"quota", "2"}}), "-226250");
    EXPECT_EQ(space("ftpresumption", {{"servuftpnum", "7"}, {"quota", "2"}}), "-226250");
}

}  // namespace
}  // namespace vestra::testing
