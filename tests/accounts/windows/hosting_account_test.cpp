/*
 * Exercises the hosting-account members ftppas, ftppasedit, ftppasdel, addftpgrop and delftpgrop
 * against a temporary machine named WEB01 whose clock is pinned, so the creation text can be
 * checked word for word. Each test calls a member through the fixture's call helper and then reads
 * the outcome back through the WinNT directory, logon checks and group lists. Fault rules stored
 * on the machine make chosen directory operations refuse, which shows which steps decide the
 * answer and which are passed over. The last test holds one account's turn and checks that each
 * listed changing member fails at once, leaving the account, FTP metabase and quotas untouched.
 */
#include <gtest/gtest.h>

#include "platform/machine/clock.h"
#include "platform/machine/fault_rules.h"
#include "platform/machine/machine_key_lock.h"
#include "platform/metabase/metabase.h"
#include "platform/quota/directory_quotas.h"
#include "platform/quota/volume_quota.h"
#include "platform/winnt/directory.h"
#include "support/held_turn.h"
#include "support/temp_machine.h"

namespace vestra::accounts::windows {
namespace {

using base::Variant;
using platform::winnt::Computer;
using platform::winnt::logon_user;
using testing::text_of;

// The fixture fixes the computer name and clock in SetUp, and its helpers read account state
// straight from the machine rather than through the members under test.
class HostingAccount : public testing::TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        machine->set_setting("computer_name", "WEB01");
        // ftppas writes this local moment into the description that the first test expects, and
        // the ASSERT stops SetUp if the conversion fails.
        const auto moment = platform::machine::moment_of_local({2024, 3, 5, 14, 7, 9});
        ASSERT_TRUE(moment);
        machine->set_setting("clock", std::to_string(*moment));
    }
    Computer computer() { return Computer::bind(*machine, "WinNT://WEB01"); }
    bool exists(const std::string& name) { return platform::winnt::find_account(*machine, name).has_value(); }
    std::vector<std::string> groups(const std::string& name) { return computer().get_user(name).groups(); }
    // Makes the named winnt operation on target refuse with code 1234 and the text "refused",
    // where target "*" covers every object. A rule lasts until clear_fault_rules is called, so
    // later steps in the same test still meet earlier rules.
    void fail(const char* operation, const char* target) {
        platform::machine::add_fault_rule(machine->store(), {0, "winnt", operation, target, 1234, "refused"});
    }
};

TEST_F(HostingAccount, FtppasMakesTheAccountWithItsTextsFlagsAndGroup) {
    // The arguments are user name, password and group, and success comes back as a 16-bit integer
    // 1 rather than as text.
    const auto result = call("ftppas", {Variant("site1"), Variant("pw-1"), Variant("IIS_WPG")});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value, Variant(int16_t{1}));
    auto user = computer().get_user("site1");
    EXPECT_EQ(user.full_name(), "site1主机账号-VESTRAHOST V2.0");
    EXPECT_EQ(user.description(), "Vestra虚拟主机管理系统V2.0版 创建于:2024/3/5 14:07:09");
    // The flags value is compared whole, so any extra flag set by ftppas would fail this check.
    EXPECT_EQ(user.user_flags(), 65536);
    EXPECT_EQ(groups("site1"), std::vector<std::string>{"IIS_WPG"});
    EXPECT_TRUE(logon_user(*machine, "site1", "pw-1"));
}

TEST_F(HostingAccount, FtppasReportsOnlyAFailedCreate) {
    // A group that does not exist: the account is made all the same.
    EXPECT_EQ(text_of(call("ftppas", {Variant("site1"), Variant("pw"), Variant("nogroup")})), "1");
    EXPECT_TRUE(groups("site1").empty());

    // An existing name: the old account keeps its password and texts, and the
    // group join that follows finds it.
    EXPECT_EQ(text_of(call("ftppas", {Variant("SITE1"), Variant("other"), Variant("Users")})), "1");
    EXPECT_TRUE(logon_user(*machine, "site1", "pw"));
    EXPECT_EQ(computer().get_user("site1").full_name(), "site1主机账号-VESTRAHOST V2.0");
    // The earlier failed join left site1 with no group, so Users is now its only group.
    EXPECT_EQ(groups("site1"), std::vector<std::string>{"Users"});

    // A failing password step is passed over; the account stays.
    fail("SetPassword", "*");
    EXPECT_EQ(text_of(call("ftppas", {Variant("site2"), Variant("pw"), Variant("Users")})), "1");
    EXPECT_TRUE(exists("site2"));
    // The refused SetPassword leaves site2 unable to log on with "pw", yet the answer above is
    // still "1".
    EXPECT_FALSE(logon_user(*machine, "site2", "pw"));

    // Only the container and the account object decide.
    fail("Create", "WinNT://WEB01/site3");
    EXPECT_EQ(text_of(call("ftppas", {Variant("site3"), Variant("pw"), Variant("Users")})), "0");
    platform::machine::clear_fault_rules(machine->store());
    // With the Create rule cleared, refusing every Bind is enough on its own to make ftppas answer
    // "0".
    fail("Bind", "*");
    EXPECT_EQ(text_of(call("ftppas", {Variant("site4"), Variant("pw"), Variant("Users")})), "0");
    // Neither refused call left a half-made account behind.
    EXPECT_FALSE(exists("site3"));
    EXPECT_FALSE(exists("site4"));
}

// Each bad value holds a path separator, the computer prefix, a newline or a DEL control byte, and
// every member must reject it whether it comes as a user name or as a group.
TEST_F(HostingAccount, NamesThatWouldChangeAPathTouchNothing) {
    call("ftppas", {Variant("site1"), Variant("pw"), Variant("Users")});
    for (const char* bad : {"a/b", "a\\b", "WEB01/site1", "a\nb", "a\x7f"}) {
        EXPECT_EQ(text_of(call("ftppas", {Variant(bad), Variant("pw"), Variant("Users")})), "0") << bad;
        EXPECT_EQ(text_of(call("ftppas", {Variant("site2"), Variant("pw"), Variant(bad)})), "0") << bad;
        EXPECT_EQ(text_of(call("ftppasedit", {Variant(bad), Variant("pw")})), "0") << bad;
        EXPECT_EQ(text_of(call("ftppasdel", {Variant(bad)})), "0") << bad;
        EXPECT_EQ(text_of(call("addftpgrop", {Variant(bad), Variant("Guests")})), "0") << bad;
        EXPECT_EQ(text_of(call("delftpgrop", {Variant("site1"), Variant(bad)})), "0") << bad;
    }
    // site2 was never made even though its own name was good, because its group argument was bad.
    // site1's groups also survive the bad join and leave attempts.
    EXPECT_FALSE(exists("site2"));
    EXPECT_EQ(groups("site1"), std::vector<std::string>{"Users"});
}

TEST_F(HostingAccount, PasswordChangeAndDeletion) {
    call("ftppas", {Variant("site1"), Variant("old"), Variant("Users")});
    EXPECT_EQ(text_of(call("ftppasedit", {Variant("missing"), Variant("new")})), "0");
    // Site1 reaches site1, so password edits also match names without regard to case.
    EXPECT_EQ(text_of(call("ftppasedit", {Variant("Site1"), Variant("new")})), "1");
    EXPECT_TRUE(logon_user(*machine, "site1", "new"));
    EXPECT_FALSE(logon_user(*machine, "site1", "old"));
    // A refused password is not reported, and changes nothing.
    fail("SetPassword", "*");
    EXPECT_EQ(text_of(call("ftppasedit", {Variant("site1"), Variant("newer")})), "1");
    EXPECT_TRUE(logon_user(*machine, "site1", "new"));

    EXPECT_EQ(text_of(call("ftppasdel", {Variant("missing")})), "0");
    EXPECT_EQ(text_of(call("ftppasdel", {Variant("Users")})), "0");  // a group is no user
    EXPECT_EQ(text_of(call("ftppasdel", {Variant("site1")})), "1");
    EXPECT_FALSE(exists("site1"));
    // A second delete finds no account and answers "0".
    EXPECT_EQ(text_of(call("ftppasdel", {Variant("site1")})), "0");
}

TEST_F(HostingAccount, GroupJoinAndLeave) {
    call("ftppas", {Variant("site1"), Variant("pw"), Variant("Users")});
    // Each row gives a member, its user and group arguments and the expected text answer. The rows
    // run in order, so each row sees the effects of the ones before it.
    const struct {
        const char* member;
        const char* user;
        const char* group;
        const char* result;
    } steps[] = {
        {"addftpgrop", "site1", "Guests", "1"},
        {"addftpgrop", "site1", "Guests", "0"},   // already in
        {"addftpgrop", "site1", "nogroup", "0"},
        {"addftpgrop", "nobody", "Guests", "0"},
        {"delftpgrop", "site1", "Users", "1"},
        {"delftpgrop", "site1", "Users", "0"},    // no longer in
        {"delftpgrop", "site1", "nogroup", "0"},
    };
    for (const auto& s : steps)
        EXPECT_EQ(text_of(call(s.member, {Variant(s.user), Variant(s.group)})), s.result)
            << s.member << " " << s.user << " " << s.group;
    // The net effect of the rows is that Guests was joined and Users was left.
    EXPECT_EQ(groups("site1"), std::vector<std::string>{"Guests"});
}

// Each protected name must resist create, join, leave and delete, and its groups are compared
// before and after to show nothing moved.
TEST_F(HostingAccount, BuiltInAndServiceAccountsAreNeverMadeDeletedRegroupedOrRepasswordedHere) {
    const struct {
        const char* name;
        const char* new_password;  // ftppasedit's answer
    } accounts[] = {
        {"Administrator", "1"}, {"guest", "1"},         {"SUPPORT_388945a0", "0"},
        {"iusr_web01", "0"},    {"EASYMAILSVC", "0"},
    };
    for (const auto& a : accounts) {
        const auto groups_before = groups(a.name);
        EXPECT_EQ(text_of(call("ftppas", {Variant(a.name), Variant("pw"), Variant("Administrators")})), "0") << a.name;
        EXPECT_EQ(text_of(call("addftpgrop", {Variant(a.name), Variant("Administrators")})), "0") << a.name;
        EXPECT_EQ(text_of(call("delftpgrop", {Variant(a.name), Variant("Administrators")})), "0") << a.name;
        EXPECT_EQ(text_of(call("delftpgrop", {Variant(a.name), Variant("Users")})), "0") << a.name;
        EXPECT_EQ(groups(a.name), groups_before) << a.name;
        EXPECT_EQ(text_of(call("ftppasdel", {Variant(a.name)})), "0") << a.name;
        EXPECT_TRUE(exists(a.name)) << a.name;
        EXPECT_EQ(text_of(call("ftppasedit", {Variant(a.name), Variant("new-pw")})), a.new_password) << a.name;
    }
    // Not made either while missing: an IIS account name or a group's.
    // Nor in a form Windows reads as a protected name.
    for (const char* name : {"IWAM_OTHER", "Administrators", "SYSTEM", "Everyone", "Administrator.", " Guest",
                             "IUSR_WEB01 "})
        EXPECT_EQ(text_of(call("ftppas", {Variant(name), Variant("pw"), Variant("Users")})), "0") << name;
    // IWAM_OTHER did not exist beforehand, so this confirms that the refused create made nothing.
    EXPECT_FALSE(exists("IWAM_OTHER"));
}

// Every member that changes an account takes its turn (in any letter case):
// while another call holds it, one that cannot wait fails with the lock's
// error and changes nothing.
TEST_F(HostingAccount, MembersThatChangeAnAccountWaitForItsTurn) {
    // alice is made before the turn is held, so there is an account for the later calls to leave
    // alone.
    ASSERT_EQ(text_of(call("ftppas", {Variant("alice"), Variant("pw"), Variant("Users")})), "1");
    std::filesystem::create_directories(win("D:\\www\\alice"));
    // A zero wait makes a call that finds the turn taken fail at once instead of blocking.
    machine->set_setting("lock_wait_seconds", "0");
    const std::string busy = "error " + std::to_string(platform::machine::kLockNotTaken);
    // The turn is held under ALICE while the calls below use alice, Alice and paths in either
    // case, so the turn is shared across letter case for as long as this object lives.
    const testing::HeldTurn other_call(machine->root(), "ALICE");
    const struct {
        const char* member;
        std::vector<Variant> args;
    } cases[] = {
        {"adduser", {Variant("Alice"), Variant("new"), Variant("Guests"), Variant(""), Variant("")}},
        {"deluser", {Variant("alice")}},
        {"edituserpassword", {Variant("alice"), Variant("new")}},
        {"stopsiteuser", {Variant(""), Variant("alice"), Variant("1")}},
        {"ftppas", {Variant("alice"), Variant("new"), Variant("Guests")}},
        {"ftppasdel", {Variant("alice")}},
        {"ftppasedit", {Variant("alice"), Variant("new")}},
        {"ftpcreat", {Variant("1"), Variant("alice"), Variant("D:\\www")}},
        {"ftpdel", {Variant("1"), Variant("alice")}},
        {"addftpgrop", {Variant("alice"), Variant("Guests")}},
        {"delftpgrop", {Variant("alice"), Variant("Users")}},
        {"disknum", {Variant("alice"), Variant("D:\\www"), Variant("10")}},
        {"disknumedit", {Variant("alice"), Variant("D:\\www"), Variant("10")}},
        {"disknumdel", {Variant("alice"), Variant("D:\\www")}},
        {"addquota", {Variant("D:\\www\\alice"), Variant("10"), Variant("")}},
        {"editquota", {Variant("D:\\www\\Alice\\"), Variant("10"), Variant("")}},
        {"delquota", {Variant("D:\\www\\alice"), Variant("")}},
    };
    // Each member must answer with the busy text. The checks after the loop show that no password,
    // flags, groups, FTP virtual directories, volume quotas or directory quotas were changed.
    for (const auto& c : cases) EXPECT_EQ(text_of(call(c.member, c.args)), busy) << c.member;
    EXPECT_TRUE(logon_user(*machine, "alice", "pw"));
    EXPECT_EQ(computer().get_user("alice").user_flags(), 65536);
    EXPECT_EQ(groups("alice"), std::vector<std::string>{"Users"});
    EXPECT_TRUE(platform::metabase::bind(*machine, "IIS://127.0.0.1/MSFTPSVC/1/ROOT").children().empty());
    EXPECT_TRUE(platform::quota::volume_quota_entries(*machine, 'd').empty());
    EXPECT_TRUE(platform::quota::list_directory_quotas(*machine).empty());
    // Another account goes on.
    EXPECT_EQ(text_of(call("ftppas", {Variant("bob"), Variant("pw"), Variant("Users")})), "1");
}

}  // namespace
}  // namespace vestra::accounts::windows
