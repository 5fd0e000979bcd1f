/*
 * Tests the members that write allow entries for a named account into a folder's DACL: iisCacls,
 * vestraiisCacls, setiiscacls and usermlcacls. The fixture makes a machine named WEB01 with drive
 * D, the folder D:\www\site1\web and user site1, and each test reads the DACL back as a list of
 * Ace and compares it whole. A level picks the mask: 1 gives kRead, 2 gives 0x12019F, 3 gives
 * 0x13019F and 4 gives kModify. Any other level gives 0 in a new entry but leaves an existing mask
 * as it was.
 */
#include <gtest/gtest.h>

#include "platform/machine/fault_rules.h"
#include "platform/security/file_security.h"
#include "platform/winnt/directory.h"
#include "support/temp_machine.h"

namespace vestra::web::permissions {
namespace {

using base::Variant;
using platform::security::Ace;
using testing::text_of;

constexpr int32_t kRead = 0x120089, kModify = 0x1301BF;

class Permissions : public testing::TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        machine->set_setting("computer_name", "WEB01");
        machine->add_drive('d');
        std::filesystem::create_directories(win("D:\\www\\site1\\web"));
        site1 = make_user("site1");
    }
    // Creates a local user on WEB01 through the WinNT binding, saves it, and returns its SID for
    // comparing entries.
    std::string make_user(const std::string& name) {
        auto user = platform::winnt::Computer::bind(*machine, "WinNT://WEB01").create_user(name);
        user.set_info();
        return user.sid();
    }
    std::vector<Ace> dacl(const std::string& path) { return platform::security::get_file_security(*machine, path); }
    void set_dacl(const std::string& path, const std::vector<Ace>& entries) {
        platform::security::set_file_security(*machine, path, entries);
    }
    // An allow entry (type 0; the deny entry below uses 1) with flags 3, as the members write
    // them.
    static Ace allow(const std::string& sid, int32_t mask) { return {0, 3, mask, sid}; }

    std::string site1;
};

// iisCacls takes a root and an account and acts on the folder root\account, here D:\www\site1.
// Each call appends a new entry even when an identical one is already there, and answers with an
// int16 1 rather than text.
TEST_F(Permissions, IisCaclsAppendsOneInheritedAllowEntryPerCall) {
    const auto before = dacl("D:\\www\\site1");
    for (int round = 1; round <= 2; ++round)
        EXPECT_EQ(call("iisCacls", {Variant("D:\\www"), Variant("site1"), Variant("WEB01"), Variant(int16_t{4})}).value,
                  Variant(int16_t{1}));
    auto expected = before;
    expected.push_back(allow(site1, kModify));
    expected.push_back(allow(site1, kModify));
    EXPECT_EQ(dacl("D:\\www\\site1"), expected);
    // The folders below inherit it.
    const auto web = dacl("D:\\www\\site1\\web");
    // The copy the subfolder inherits carries flags 0x13 instead of 3.
    EXPECT_EQ(web.back(), (Ace{0, 0x13, kModify, site1}));
}

// Account names match without regard to case, and the level may be an int16, an int32, a double or
// text. Group names resolve to their SIDs, and IIS_WPG to the machine SID followed by -1000 on
// this machine.
TEST_F(Permissions, RightsLevelsAndAccountsUnderTheComputerName) {
    const struct {
        Variant csnum;
        const char* account;
        std::string sid;
        int32_t mask;
    } cases[] = {
        {Variant(int16_t{1}), "site1", site1, kRead},
        {Variant("2"), "SITE1", site1, 0x12019F},
        {Variant(3.0), "site1", site1, 0x13019F},
        {Variant(int32_t{4}), "Everyone", "S-1-1-0", kModify},
        {Variant(int16_t{4}), "IIS_WPG", platform::winnt::machine_sid(*machine) + "-1000", kModify},
        {Variant(int16_t{4}), "Users", "S-1-5-32-545", kModify},
        {Variant(int16_t{7}), "site1", site1, 0},  // no rights
        {Variant(), "site1", site1, 0},
    };
    for (const auto& c : cases) {
        // Emptied first, so that after the call the DACL holds just the one entry written.
        set_dacl("D:\\www\\site1", {});
        EXPECT_EQ(text_of(call("setiiscacls", {Variant("D:\\www\\site1"), Variant(c.account), c.csnum})), "1")
            << c.account;
        EXPECT_EQ(dacl("D:\\www\\site1"), std::vector<Ace>{allow(c.sid, c.mask)}) << c.account;
    }
}

TEST_F(Permissions, OnlyAnUnreadableDescriptorFails) {
    const auto before = dacl("D:\\www\\site1");
    // An account that does not exist: nothing is written, and the result is 1.
    EXPECT_EQ(text_of(call("vestraiisCacls", {Variant("D:\\www\\site1"), Variant("nobody"), Variant("WEB01"),
                                              Variant(int16_t{1})})),
              "1");
    // A computer name other than WEB01 is treated the same way as the unknown account.
    EXPECT_EQ(text_of(call("vestraiisCacls", {Variant("D:\\www\\site1"), Variant("site1"), Variant("OTHER"),
                                              Variant(int16_t{1})})),
              "1");
    EXPECT_EQ(dacl("D:\\www\\site1"), before);
    // A refused write is not reported either.
    platform::machine::add_fault_rule(machine->store(), {0, "security", "SetFileSecurity", "*", 5, "denied"});
    EXPECT_EQ(text_of(call("setiiscacls", {Variant("D:\\www\\site1"), Variant("site1"), Variant(int16_t{1})})), "1");
    EXPECT_EQ(dacl("D:\\www\\site1"), before);
    platform::machine::clear_fault_rules(machine->store());

    // A folder that does not exist, a relative path, an empty text and a share path give 0 from
    // vestraiisCacls and -156230 from setiiscacls and usermlcacls.
    for (const char* missing : {"D:\\www\\none", "www\\site1", "", "\\\\server\\share"}) {
        EXPECT_EQ(text_of(call("vestraiisCacls", {Variant(missing), Variant("site1"), Variant("WEB01"), Variant(int16_t{1})})),
                  "0")
            << missing;
        EXPECT_EQ(text_of(call("setiiscacls", {Variant(missing), Variant("site1"), Variant(int16_t{1})})), "-156230")
            << missing;
        EXPECT_EQ(text_of(call("usermlcacls", {Variant(missing), Variant("site1"), Variant(int16_t{1})})), "-156230")
            << missing;
    }
    // The account name also forms the folder, so an unknown account names D:\www\none and gives 0.
    EXPECT_EQ(text_of(call("iisCacls", {Variant("D:\\www"), Variant("none"), Variant("WEB01"), Variant(int16_t{1})})),
              "0");
    // No right to read the descriptor.
    platform::machine::add_fault_rule(machine->store(), {0, "security", "GetFileSecurity", "D:\\www\\site1", 5, "denied"});
    EXPECT_EQ(text_of(call("setiiscacls", {Variant("D:\\www\\site1"), Variant("site1"), Variant(int16_t{1})})), "-156230");
}

// Only the first entry whose account is site1, at index 1, takes the new mask; the deny entry and
// the later allow entry for the same account keep theirs.
TEST_F(Permissions, UsermlcaclsChangesTheFirstEntryOfThatExactName) {
    const std::string other = make_user("other");
    const std::vector<Ace> start{
        allow(other, kRead),
        allow(site1, kRead),
        {1, 3, kRead, site1},  // a deny entry of the same account
        allow(site1, kRead),
    };
    set_dacl("D:\\www\\site1", start);
    EXPECT_EQ(text_of(call("usermlcacls", {Variant("D:\\www\\site1"), Variant("site1"), Variant(int16_t{4})})), "1");
    auto changed = start;
    changed[1].mask = kModify;
    EXPECT_EQ(dacl("D:\\www\\site1"), changed);

    // Another level leaves the mask as it was.
    EXPECT_EQ(text_of(call("usermlcacls", {Variant("D:\\www\\site1"), Variant("site1"), Variant(int16_t{9})})), "1");
    EXPECT_EQ(dacl("D:\\www\\site1"), changed);
    // Names are compared with their case.
    EXPECT_EQ(text_of(call("usermlcacls", {Variant("D:\\www\\site1"), Variant("SITE1"), Variant(int16_t{1})})),
              "-156250");
    // "SITE1" finds no entry here, though setiiscacls accepted it, and the DACL stays as it was.
    EXPECT_EQ(dacl("D:\\www\\site1"), changed);

    // An empty DACL is written back empty.
    set_dacl("D:\\www\\site1", {});
    EXPECT_EQ(text_of(call("usermlcacls", {Variant("D:\\www\\site1"), Variant("site1"), Variant(int16_t{1})})), "1");
    EXPECT_TRUE(dacl("D:\\www\\site1").empty());
}

// The quotes stay part of the names: the entry lands on D:\www\it's\o'neil, and D:\www\it\o, the
// path left if each quote and what follows it were cut, stays unchanged.
TEST_F(Permissions, QuotesAndBackslashesInNamesAddressTheirOwnObjects) {
    const std::string quoted = make_user("o'neil");
    std::filesystem::create_directories(win("D:\\www\\it's\\o'neil"));
    std::filesystem::create_directories(win("D:\\www\\it\\o"));
    const auto untouched = dacl("D:\\www\\it\\o");
    EXPECT_EQ(text_of(call("iisCacls", {Variant("D:\\www\\it's"), Variant("o'neil"), Variant("WEB01"), Variant(int16_t{1})})),
              "1");
    EXPECT_EQ(dacl("D:\\www\\it's\\o'neil").back(), allow(quoted, kRead));
    EXPECT_EQ(dacl("D:\\www\\it\\o"), untouched);
    // A path with a trailing backslash still names its folder.
    EXPECT_EQ(text_of(call("setiiscacls", {Variant("D:\\www\\it's\\"), Variant("o'neil"), Variant(int16_t{2})})), "1");
    // Level 2, given with a trailing backslash, lands on D:\www\it's itself.
    EXPECT_EQ(dacl("D:\\www\\it's").back(), allow(quoted, 0x12019F));
}

}  // namespace
}  // namespace vestra::web::permissions
