/*
 * Tests the user and group members listalluser, listallgroup, listusergroup, adduser, deluser,
 * edituserpassword and stopsiteuser against the WinNT account store of a TempMachine. Helpers put
 * accounts straight into the store and read an account, or the names of its groups, back out. Each
 * test therefore sets up state directly, calls the member, and compares both the text answer and
 * the store. Fault rules on winnt calls make Children or SetPassword fail, to check the answers
 * given when the directory refuses.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/machine/fault_rules.h"
#include "platform/metabase/metabase.h"
#include "platform/winnt/account_store.h"
#include "platform/winnt/directory.h"
#include "support/temp_machine.h"

namespace vestra::admin::users {
namespace {

using base::Variant;
using testing::text_of;
namespace winnt = platform::winnt;

class Users : public testing::TempMachine {
protected:
    std::string computer() { return machine->computer_name(); }
    // The default flags 65536 match what adduser leaves on a new account, so accounts added here
    // look like ones the member made.
    void add_user(const std::string& name, int32_t flags = 65536, const std::string& full = "",
                  const std::string& description = "") {
        winnt::insert_user(*machine, name, full, description, flags);
    }
    std::optional<winnt::Account> account(const std::string& name) { return winnt::find_account(*machine, name); }
    std::vector<std::string> groups(const std::string& name) {
        std::vector<std::string> names;
        // The account must exist, since the optional is dereferenced without a check.
        for (const auto& g : winnt::groups_of(*machine, account(name)->id)) names.push_back(g.name);
        return names;
    }
    std::string run(std::string_view member, std::vector<Variant> args) { return text_of(call(member, std::move(args))); }
};

TEST_F(Users, ListAllUserLeavesOutTheServiceAccountsAndKeepsTextsAsTheyAre) {
    // Only the upper-case IUSR, IUSR_ and IWAM_ names are left out; iusr_web2 is still listed, so
    // this match counts case.
    for (const char* name : {"IUSR_WEB1", "IWAM_WEB1", "IUSR", "iusr_web2"}) add_user(name);
    // Commas and semicolons inside the full name and description are written unchanged into the
    // record.
    add_user("off", 66051, "Off, the; one", "desc;with,signs");
    add_user("off2", 66051 | 0x10, "", "");  // disabled, but not with exactly 66051
    // Each record is ;name,full name,description,flag. The flag is 1 only for flags of exactly
    // 66051, so off2 shows 0.
    EXPECT_EQ(run("listalluser", {}),
              ";Administrator,,Built-in account for administering the computer/domain,0"
              ";Guest,,Built-in account for guest access to the computer/domain,0"
              ";EasyMailSvc,EasyMail Service Account,The account the mail server runs under,0"
              ";iusr_web2,,,0;off,Off, the; one,desc;with,signs,1;off2,,,0");
}

TEST_F(Users, GroupListsAndMembershipByExactName) {
    // Groups come in the store's order, not sorted.
    EXPECT_EQ(run("listallgroup", {}),
              ";Administrators;Users;Guests;Power Users;Backup Operators;Remote Desktop Users;IIS_WPG");
    EXPECT_EQ(run("listusergroup", {Variant("Administrator")}), ";Administrators");
    // Names match by exact case: administrator yields an empty text, whereas an unknown account
    // yields an empty value.
    EXPECT_EQ(run("listusergroup", {Variant("administrator")}), "");  // case counts
    EXPECT_TRUE(call("listusergroup", {Variant("nobody")}).value.is_empty());

    // A local account and a domain account of one name in one group: listed twice.
    add_user("bob");
    // bob joins Users once as the local account through the WinNT provider and once as a CORP
    // domain member. Both memberships count.
    auto users = winnt::Computer::bind(*machine, "WinNT://" + computer()).get_group("Users");
    users.add("WinNT://" + computer() + "/bob");
    winnt::add_domain_member(*machine, account("Users")->id, "CORP", "bob");
    EXPECT_EQ(run("listusergroup", {Variant("bob")}), ";Users;Users");

    // An unreadable container lists nothing.
    platform::machine::add_fault_rule(machine->store(), {0, "winnt", "Children", "*", 1234, "refused"});
    EXPECT_TRUE(call("listallgroup", {}).value.is_empty());
    EXPECT_TRUE(call("listalluser", {}).value.is_empty());
}

TEST_F(Users, AddUserMakesTheAccountAndJoinsTheGroup) {
    // The arguments are name, password, group, full name and description, in that order.
    EXPECT_EQ(run("adduser", {Variant("alice"), Variant("Pw-1"), Variant("Power Users"), Variant("Alice A"),
                              Variant("a note")}),
              "1");
    const auto alice = account("alice");
    ASSERT_TRUE(alice);
    EXPECT_EQ(alice->full_name, "Alice A");
    EXPECT_EQ(alice->description, "a note");
    // The new account gets flags 65536, and logon_user shows that the given password took effect.
    EXPECT_EQ(alice->user_flags, 65536);
    EXPECT_EQ(groups("alice"), std::vector<std::string>{"Power Users"});
    EXPECT_TRUE(winnt::logon_user(*machine, "alice", "Pw-1"));

    // Empty texts and group: the account's defaults, no group, still 1.
    EXPECT_EQ(run("adduser", {Variant("carol"), Variant("pw"), Variant(""), Variant(""), Variant("")}), "1");
    EXPECT_EQ(account("carol")->full_name, "");
    EXPECT_TRUE(groups("carol").empty());
}

TEST_F(Users, AddUserOfAnExistingAccountJoinsNothing) {
    // ALICE is tried after alice exists, so the taken check ignores case; the account and group
    // lookups by ALICE also find alice.
    for (const char* taken : {"Administrator", "ALICE"}) {
        if (std::string(taken) == "ALICE") add_user("alice");
        EXPECT_EQ(run("adduser", {Variant(taken), Variant("pw"), Variant("Guests"), Variant("x"), Variant("y")}), "0")
            << taken;
        const auto joined = groups(taken);
        // A refused adduser leaves the existing account alone: it joins no Guests and keeps its
        // full name.
        EXPECT_EQ(std::count(joined.begin(), joined.end(), "Guests"), 0) << taken;
        EXPECT_NE(account(taken)->full_name, "x");
    }
    // Names Windows refuses: a period at the end, blanks around it (the first
    // three would stand beside the administrator, in Administrators).
    const size_t accounts = winnt::list_accounts(*machine).size();
    // Each of these names answers 0, and the count check after the loop shows that none of them
    // added an account.
    for (const char* bad : {"Administrator.", "Administrator ", " Administrator", "alice..", "a/b", "a\\b", ""})
        EXPECT_EQ(run("adduser", {Variant(bad), Variant("pw"), Variant("Administrators"), Variant(""), Variant("")}),
                  "0")
            << bad;
    EXPECT_EQ(winnt::list_accounts(*machine).size(), accounts);
}

TEST_F(Users, DelUserRefusesTheAccountsOfTheMachine) {
    add_user("IUSR_WEB1");
    add_user("iwam_x");
    add_user("site1");
    add_user("Guest.");  // made before such names were refused: Windows reads it as Guest
    // Here the IUSR_ and iwam_ prefixes match whatever their case, and Guest. is refused like
    // Guest. Each refused delete answers 0 and leaves the account in place.
    for (const std::string name : {"Administrator", "Guest", "SUPPORT_388945a0", "IUSR_WEB1", "iwam_x", "EasyMailSvc",
                                   "Guest."}) {
        EXPECT_EQ(run("deluser", {Variant(name)}), "0") << name;
        EXPECT_TRUE(account(name)) << name;
    }
    EXPECT_EQ(run("deluser", {Variant("site1")}), "1");
    EXPECT_FALSE(account("site1"));
    // A missing account answers 1, the same as a successful delete.
    EXPECT_EQ(run("deluser", {Variant("site1")}), "1");  // no such account
}

TEST_F(Users, EditUserPasswordReportsWhatHappened) {
    add_user("site1");
    EXPECT_EQ(run("edituserpassword", {Variant("site1"), Variant("new-pw")}), "1");
    EXPECT_TRUE(winnt::logon_user(*machine, "site1", "new-pw"));
    // An unknown account answers 0. With SetPassword refused the answer is also 0, and the old
    // password still works.
    EXPECT_EQ(run("edituserpassword", {Variant("nobody"), Variant("pw")}), "0");
    platform::machine::add_fault_rule(machine->store(), {0, "winnt", "SetPassword", "*", 1234, "refused"});
    EXPECT_EQ(run("edituserpassword", {Variant("site1"), Variant("other")}), "0");
    EXPECT_TRUE(winnt::logon_user(*machine, "site1", "new-pw"));
}

// IIS and the services keep the passwords of their accounts: those are refused.
// The built-in administrator and guest are the server owner's to set.
TEST_F(Users, EditUserPasswordLeavesAccountsWhosePasswordsAreKeptElsewhere) {
    add_user("IUSR_WEB1");
    add_user("iwam_web1");
    struct Case {
        const char* name;
        const char* result;
    };
    // Lookups ignore case. The IUSR and IWAM accounts, the support account, EasyMailSvc and the
    // group Users are refused, while administrator and Guest are set. The hash check proves that a
    // refused call leaves the stored hash unchanged and an accepted one changes it.
    for (const Case& c : {Case{"iusr_web1", "0"}, Case{"IWAM_WEB1", "0"}, Case{"support_388945A0", "0"},
                          Case{"EasyMailSvc", "0"}, Case{"Users", "0"}, Case{"administrator", "1"},
                          Case{"Guest", "1"}}) {
        const int64_t id = account(c.name)->id;
        const auto before = winnt::password_hash(*machine, id);
        EXPECT_EQ(run("edituserpassword", {Variant(c.name), Variant("Set-by-1")}), c.result) << c.name;
        EXPECT_EQ(winnt::password_hash(*machine, id) != before, std::string(c.result) == "1") << c.name;
    }
}

TEST_F(Users, StopSiteUserWritesTheWholeFlagWord) {
    // The flags written never depend on the flags before: 66049 becomes 66051 for snum 1, and 0 or
    // 2 gives 65536 rather than restoring 66049.
    add_user("site1", 66049);
    struct Case {
        Variant snum;
        int32_t flags;
    };
    for (const Case& c : {Case{Variant(int16_t{1}), 66051}, Case{Variant("0"), 65536}, Case{Variant("1"), 66051},
                          Case{Variant(int32_t{2}), 65536}}) {
        EXPECT_EQ(run("stopsiteuser", {Variant(""), Variant("site1"), c.snum}), "1");
        EXPECT_EQ(account("site1")->user_flags, c.flags) << base::to_text(c.snum);
    }

    // The site's account comes before ftpuser.
    add_site("7", "C:\\www\\site1");
    auto root = platform::metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/7");
    root.put("AnonymousUserName", "site1");
    root.set_info();
    // With ifid 7, the site's anonymous user site1 is the one changed, even though Guest is given
    // as ftpuser.
    EXPECT_EQ(run("stopsiteuser", {Variant("7"), Variant("Guest"), Variant("1")}), "1");
    EXPECT_EQ(account("site1")->user_flags, 66051);
}

TEST_F(Users, StopSiteUserWithoutAnAccountItMayTouch) {
    // None of these pairs names an account the member may change: the pairs give no names, an
    // unknown site, an unknown user, the built-in administrator or EasyMailSvc, and each answers
    // -156555.
    for (const auto& [ifid, ftpuser] : std::vector<std::pair<std::string, std::string>>{
             {"", ""}, {"99", "site1"}, {"", "nobody"}, {"", "Administrator"}, {"", "EasyMailSvc"}}) {
        EXPECT_EQ(run("stopsiteuser", {Variant(ifid), Variant(ftpuser), Variant("1")}), "-156555") << ifid << ftpuser;
    }
    // The administrator keeps the flags it started with.
    EXPECT_EQ(account("Administrator")->user_flags, 66049);
}

}  // namespace
}  // namespace vestra::admin::users
