#include "platform/winnt/directory.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/machine/fault_rules.h"
#include "platform/winnt/errors.h"
#include "platform/winnt/sid.h"
#include "support/temp_machine.h"

namespace vestra::platform::winnt {
namespace {

class WinNT : public testing::TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        machine->set_setting("computer_name", "WEB01");
    }
    // Each call binds afresh rather than keeping a Computer, so every use passes through bind
    // again; the fault rule test relies on this to trigger its Bind rule inside the step.
    Computer computer() { return Computer::bind(*machine, "WinNT://WEB01"); }
    // Creates and saves at once, because an account that has been created but not yet saved is not
    // found by get_user.
    User stored_user(const std::string& name) {
        User user = computer().create_user(name);
        user.set_info();
        return user;
    }
    // The error number a step raises, 0 when it succeeds.
    template <typename Step>
    static int32_t raised(Step&& step) {
        // Only base::Error is caught; any other exception leaves the helper and fails the test.
        try {
            step();
            return 0;
        } catch (const base::Error& e) {
            return e.number();
        }
    }
};

TEST_F(WinNT, NewMachineHasTheAccountsOfAServer) {
    const std::string sid = machine_sid(*machine);
    EXPECT_TRUE(std::regex_match(sid, std::regex(R"(S-1-5-21-\d+-\d+-\d+)"))) << sid;
    // Users and IIS_WPG take RIDs under this machine's SID, built-in groups sit under S-1-5-32 in
    // the BUILTIN domain, and well-known accounts have fixed SIDs, with everyone carrying an empty
    // domain.
    const struct {
        const char* name;
        AccountKind kind;
        std::string sid;
        std::string domain;
    } expected[] = {
        {"Administrator", AccountKind::user, sid + "-500", "WEB01"},
        {"guest", AccountKind::user, sid + "-501", "WEB01"},
        {"IUSR_WEB01", AccountKind::user, sid + "-1002", "WEB01"},
        {"Administrators", AccountKind::group, "S-1-5-32-544", "BUILTIN"},
        {"Users", AccountKind::group, "S-1-5-32-545", "BUILTIN"},
        {"Guests", AccountKind::group, "S-1-5-32-546", "BUILTIN"},
        {"IIS_WPG", AccountKind::group, sid + "-1000", "WEB01"},
        {"everyone", AccountKind::well_known, "S-1-1-0", ""},
        {"SYSTEM", AccountKind::well_known, "S-1-5-18", "NT AUTHORITY"},
    };
    for (const auto& e : expected) {
        const auto account = find_account(*machine, e.name);
        ASSERT_TRUE(account) << e.name;
        EXPECT_EQ(account->kind, e.kind) << e.name;
        EXPECT_EQ(account->sid, e.sid) << e.name;
        EXPECT_EQ(account->domain, e.domain) << e.name;
    }
    EXPECT_EQ(computer().get_user("Administrator").groups(), std::vector<std::string>{"Administrators"});
    // Every machine has its own SID.
    auto other = machine::Machine::create(dir / "other");
    EXPECT_NE(machine_sid(*other), sid);
}

TEST_F(WinNT, CreatedUserExistsFromItsFirstSetInfo) {
    User user = computer().create_user("site1");
    // Before the first set_info, the account cannot be looked up and set_password fails with
    // object_unbound, yet the handle already reports the default flags.
    EXPECT_EQ(raised([&] { computer().get_user("site1"); }), errors::user_not_found);
    EXPECT_EQ(raised([&] { user.set_password("pw"); }), errors::object_unbound);
    EXPECT_EQ(user.user_flags(), kNewUserFlags);

    user.set_info();
    // The RID is handed out at the first set_info, not at create_user.
    EXPECT_EQ(user.sid(), machine_sid(*machine) + "-1005");  // 1004: the mail server's account
    user.set_password("first secret");
    user.put_full_name("Full");
    user.put_user_flags(65536);
    // Puts wait for SetInfo.
    EXPECT_EQ(computer().get_user("SITE1").full_name(), "");
    user.set_info();

    // The lookup by "SITE1" succeeds, while name() keeps the case the account was created with.
    User again = computer().get_user("SITE1");
    EXPECT_EQ(again.name(), "site1");
    EXPECT_EQ(again.full_name(), "Full");
    EXPECT_EQ(again.user_flags(), 65536);
    EXPECT_TRUE(logon_user(*machine, "site1", "first secret"));
    // Password comparison is case-sensitive: only the first letter differs here.
    EXPECT_FALSE(logon_user(*machine, "site1", "First secret"));

    // The password is kept only as a salted hash: two accounts with one password
    // have different hashes, and the clear text is nowhere in the store.
    stored_user("site2").set_password("first secret");
    // Ordering by name makes hashes[0] belong to site1.
    auto q = machine->store().prepare(
        "SELECT password_hash FROM winnt_accounts WHERE name IN ('site1', 'site2') ORDER BY name");
    std::vector<std::string> hashes;
    while (q.step()) hashes.push_back(q.text(0));
    ASSERT_EQ(hashes.size(), 2u);
    EXPECT_TRUE(hashes[0].starts_with("$y$")) << hashes[0];
    EXPECT_NE(hashes[0], hashes[1]);
    // Counts rows whose stored hash contains the clear text anywhere.
    auto clear = machine->store().prepare("SELECT count(*) FROM winnt_accounts WHERE password_hash LIKE '%first secret%'");
    ASSERT_TRUE(clear.step());
    EXPECT_EQ(clear.integer(0), 0);

    // A disabled account cannot log on.
    again.put_user_flags(66051);
    again.set_info();
    EXPECT_FALSE(logon_user(*machine, "site1", "first secret"));
}

// Name syntax is checked at create_user: separators and empty names give bad_path, and other bad
// characters, edge dots or spaces, and more than 20 characters give bad_name. A clash with any
// existing account, compared without case and including groups and well-known names, shows up only
// at the first set_info.
TEST_F(WinNT, NamesAndPathsThePlatformRefuses) {
    stored_user("taken");
    const struct {
        std::string name;
        int32_t create;  // error of Create
        int32_t save;    // error of the first SetInfo
    } cases[] = {
        {"TAKEN", 0, errors::account_exists},
        {"Users", 0, errors::account_exists},   // a group's name
        {"Everyone", 0, errors::account_exists},
        {"a/b", errors::bad_path, 0},
        {"a\\b", errors::bad_path, 0},
        {"", errors::bad_path, 0},
        {"a*b", errors::bad_name, 0},
        {"a\tb", errors::bad_name, 0},
        {"...", errors::bad_name, 0},
        {"Administrator.", errors::bad_name, 0},
        {"Administrator ", errors::bad_name, 0},
        {" Administrator", errors::bad_name, 0},
        {"a.b", 0, 0},
        {"a b", 0, 0},
        {"abcdefghijklmnopqrstu", errors::bad_name, 0},  // 21 characters
        {"abcdefghijklmnopqrst", 0, 0},                  // 20
        {"用户", 0, 0},
    };
    for (const auto& c : cases) {
        std::optional<User> user;
        EXPECT_EQ(raised([&] { user = computer().create_user(c.name); }), c.create) << c.name;
        // set_info is tried only when create_user returned a handle, so the save column matters
        // only for names that pass create.
        if (user) {
            EXPECT_EQ(raised([&] { user->set_info(); }), c.save) << c.name;
        }
    }

    // The WinNT scheme must match exactly while the computer name ignores case, and a path
    // carrying an account part is refused by Computer::bind.
    const struct {
        std::string path;
        int32_t error;
    } binds[] = {
        {"WinNT://WEB01", 0},
        {"WinNT://web01", 0},
        {"winnt://WEB01", errors::bad_path},
        {"WinNT://", errors::bad_path},
        {"WinNT://WEB01/Administrator", errors::bad_path},
        {"WinNT://OTHER", errors::network_path_not_found},
    };
    for (const auto& b : binds) EXPECT_EQ(raised([&] { Computer::bind(*machine, b.path); }), b.error) << b.path;
}

TEST_F(WinNT, GroupMembership) {
    stored_user("site1");
    Group users = computer().get_group("users");
    // The group is fetched by a lowercase name and the member path mixes cases; groups()
    // afterwards reports the group's own spelling, "Users".
    users.add("WinNT://web01/SITE1");
    EXPECT_EQ(computer().get_user("site1").groups(), std::vector<std::string>{"Users"});

    // Only local users can be added: a group gives wrong_member_type, while unknown accounts,
    // accounts on another computer and well-known accounts give none_mapped.
    const struct {
        const char* what;
        std::string member;
        bool add;
        int32_t error;
    } cases[] = {
        {"twice", "WinNT://WEB01/site1", true, errors::already_a_member},
        {"missing account", "WinNT://WEB01/nobody", true, errors::none_mapped},
        {"another computer", "WinNT://OTHER/site1", true, errors::none_mapped},
        {"a group", "WinNT://WEB01/Guests", true, errors::wrong_member_type},
        {"a well-known account", "WinNT://WEB01/Everyone", true, errors::none_mapped},
        {"no account in the path", "WinNT://WEB01", true, errors::bad_path},
        {"not a member", "WinNT://WEB01/Administrator", false, errors::not_a_member},
    };
    for (const auto& c : cases)
        EXPECT_EQ(raised([&] { c.add ? users.add(c.member) : users.remove(c.member); }), c.error) << c.what;

    // get_group and get_user each look only among their own kind, so a user's name is no group and
    // a group's name is no user.
    EXPECT_EQ(raised([&] { computer().get_group("nogroup"); }), errors::group_not_found);
    EXPECT_EQ(raised([&] { computer().get_group("site1"); }), errors::group_not_found);
    EXPECT_EQ(raised([&] { computer().get_user("Users"); }), errors::user_not_found);

    users.remove("WinNT://WEB01/site1");
    EXPECT_TRUE(computer().get_user("site1").groups().empty());
}

TEST_F(WinNT, DeletedAccountsLeaveTheirGroupsAndTheirRIDsAreNotReused) {
    User first = stored_user("site1");
    computer().get_group("IIS_WPG").add("WinNT://WEB01/site1");
    // Deletion matches the name without case.
    computer().delete_user("Site1");
    EXPECT_EQ(raised([&] { computer().get_user("site1"); }), errors::user_not_found);
    EXPECT_EQ(raised([&] { computer().delete_user("site1"); }), errors::user_not_found);
    EXPECT_EQ(raised([&] { computer().delete_user("Users"); }), errors::user_not_found);
    // A built-in account is refused with special_account rather than being deleted.
    EXPECT_EQ(raised([&] { computer().delete_user("Administrator"); }), errors::special_account);
    // Saving the handle of a deleted account fails.
    EXPECT_EQ(raised([&] { first.set_password("x"); }), errors::user_not_found);

    // Re-creating the same name must give a new SID and no inherited membership in IIS_WPG.
    User second = stored_user("site1");
    EXPECT_NE(second.sid(), first.sid());
    EXPECT_TRUE(second.groups().empty());
}

// Each pass enables one rule and runs every operation in order, so the matched operation throws
// 1234 and the later steps never run.
TEST_F(WinNT, FaultRulesMakeEachCallFail) {
    stored_user("site1");
    const struct {
        const char* operation;
        const char* target;
    } rules[] = {
        {"Bind", "WinNT://WEB01"},         {"Create", "WinNT://WEB01/site2"},
        {"GetObject", "WinNT://WEB01/*"},  {"SetInfo", "WinNT://WEB01/site1"},
        {"SetPassword", "*"},              {"Add", "WinNT://WEB01/Users"},
        {"Delete", "WinNT://WEB01/site1"},
    };
    for (const auto& r : rules) {
        // Rules are cleared first so that exactly one is active in each pass.
        machine::clear_fault_rules(machine->store());
        machine::add_fault_rule(machine->store(), {0, "winnt", r.operation, r.target, 1234, "refused"});
        const int32_t error = raised([&] {
            Computer c = computer();
            // site2 is never saved, so the Create rule is hit here while the account itself never
            // exists.
            c.create_user("site2");
            User u = c.get_user("site1");
            u.set_info();
            u.set_password("pw");
            c.get_group("Users").add("WinNT://WEB01/site1");
            c.delete_user("site1");
        });
        EXPECT_EQ(error, 1234) << r.operation;
    }
}

TEST(Sid, TextAndBinaryForms) {
    const base::Bytes everyone{1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(sid_binary("S-1-1-0"), everyone);
    EXPECT_EQ(sid_text(everyone), "S-1-1-0");
    const std::string local = "S-1-5-21-4294967295-1-305419896-1004";
    const auto bytes = sid_binary(local);
    ASSERT_TRUE(bytes);
    // The header takes 8 bytes and each sub-authority takes 4; the five here are 21, 4294967295,
    // 1, 305419896 and 1004, giving 28.
    EXPECT_EQ(bytes->size(), 8u + 5 * 4);
    EXPECT_EQ((*bytes)[12], 0xFF);                       // 4294967295, little endian
    EXPECT_EQ((*bytes)[20], 0x78);                       // 305419896 = 0x12345678
    EXPECT_EQ(sid_text(*bytes), local);
    // Refused inputs include a trailing dash, a non-digit, a value one past the 32-bit limit and a
    // lowercase prefix.
    for (const char* bad : {"", "S-1-", "S-2-5", "S-1-5-", "S-1-5-x", "S-1-5-4294967296", "s-1-5-32"})
        EXPECT_FALSE(sid_binary(bad)) << bad;
    EXPECT_FALSE(sid_text({1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0}));  // two sub-authorities announced, one there
}

}  // namespace
}  // namespace vestra::platform::winnt
