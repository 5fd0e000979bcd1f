/*
 * Tests file DACLs on a temporary machine with drive D and computer name WEB01. It covers how
 * entries pass down from the nearest object with its own DACL, how a DACL stays with its object,
 * and which paths and entries are refused. It also checks how the WMI account, SID and file
 * security setting classes read and write the same entries. Users made through the WinNT binding
 * supply the SIDs that DACL entries and WMI lookups then refer to.
 */
#include "platform/security/file_security.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/winnt/directory.h"
#include "platform/wmi/security.h"
#include "support/temp_machine.h"

namespace vestra::platform::security {

// Prints an Ace in failure messages as its type, hex flags, hex mask and SID, so a mismatch
// between Ace vectors is readable.
void PrintTo(const Ace& ace, std::ostream* out) {
    *out << "{type " << ace.type << ", flags 0x" << std::hex << ace.flags << ", mask 0x" << ace.mask << std::dec << ", "
         << ace.sid << "}";
}

namespace {

using base::Variant;
namespace stdfs = std::filesystem;

constexpr const char* kAdministrators = "S-1-5-32-544";
constexpr const char* kSystem = "S-1-5-18";
constexpr const char* kCreatorOwner = "S-1-3-0";
constexpr const char* kUsers = "S-1-5-32-545";
constexpr const char* kEveryone = "S-1-1-0";

class FileSecurity : public testing::TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        machine->set_setting("computer_name", "WEB01");
        machine->add_drive('d');
        stdfs::create_directories(win("D:\\a\\b\\c"));
        std::ofstream(win("D:\\a\\b\\file.txt")) << "x";
    }
    // Creates and saves a local user and returns the SID it was given.
    std::string make_user(const std::string& name) {
        auto user = winnt::Computer::bind(*machine, "WinNT://WEB01").create_user(name);
        user.set_info();
        return user.sid();
    }
    int32_t raised(const std::function<void()>& step) {
        try {
            step();
            return 0;
        } catch (const base::Error& e) {
            return e.number();
        }
    }
};

// From the drive root, D:\a\b gets each entry with nonzero flags, plus 0x10, and does not get
// Everyone's entry with flags 0.
TEST_F(FileSecurity, ObjectsInheritFromTheNearestFolderWithADacl) {
    // Nothing set: the drive root's entries, passed down.
    EXPECT_EQ(get_file_security(*machine, "D:\\"),
              (std::vector<Ace>{{0, 3, 0x1F01FF, kAdministrators}, {0, 3, 0x1F01FF, kSystem},
                                {0, 0xB, 0x10000000, kCreatorOwner}, {0, 3, 0x1200A9, kUsers}, {0, 0, 0x1200A9, kEveryone}}));
    EXPECT_EQ(get_file_security(*machine, "d:\\A\\b"),
              (std::vector<Ace>{{0, 0x13, 0x1F01FF, kAdministrators}, {0, 0x13, 0x1F01FF, kSystem},
                                {0, 0x1B, 0x10000000, kCreatorOwner}, {0, 0x13, 0x1200A9, kUsers}}));

    // Each kind of inheritance, two levels down.
    set_file_security(*machine, "D:\\a",
                      {{0, 0, 1, kUsers},            // this folder only
                       {0, 3, 2, kUsers},            // files and folders
                       {1, 2 | 4, 4, kUsers},        // folders, one level
                       {0, 1, 8, kUsers},            // files only
                       {0, 3 | 8, 16, kEveryone}});  // below only
    // Traced from D:\a: flags 0 stays on a, and 3 becomes 0x13. 2|4 reaches b as 0x10 and stops
    // there. 1 becomes 0x19 on folders and reaches files, and 3|8 becomes 0x13. On file.txt, each
    // inherited entry has flags 0x10 alone.
    EXPECT_EQ(get_file_security(*machine, "D:\\a\\b"),
              (std::vector<Ace>{{0, 0x13, 2, kUsers}, {1, 0x10, 4, kUsers}, {0, 0x19, 8, kUsers}, {0, 0x13, 16, kEveryone}}));
    EXPECT_EQ(get_file_security(*machine, "D:\\a\\b\\c"),
              (std::vector<Ace>{{0, 0x13, 2, kUsers}, {0, 0x19, 8, kUsers}, {0, 0x13, 16, kEveryone}}));
    EXPECT_EQ(get_file_security(*machine, "D:\\a\\b\\file.txt"),
              (std::vector<Ace>{{0, 0x10, 2, kUsers}, {0, 0x10, 8, kUsers}, {0, 0x10, 16, kEveryone}}));
    // An object's own DACL is kept as given, inherited marks included.
    const std::vector<Ace> own{{0, 0x13, 2, kUsers}, {1, 0, 0, kEveryone}};
    // b's own DACL, 0x10 marks included, comes back unchanged. c then inherits from b, and b's
    // flags-0 Everyone entry does not pass down.
    set_file_security(*machine, "D:\\a\\b", own);
    EXPECT_EQ(get_file_security(*machine, "D:\\A\\B"), own);
    EXPECT_EQ(get_file_security(*machine, "D:\\a\\b\\c"), (std::vector<Ace>{{0, 0x13, 2, kUsers}}));
}

// An empty DACL stays empty rather than filling with inherited entries. A new folder at the same
// path starts without it and inherits as b does.
TEST_F(FileSecurity, ADaclBelongsToItsObjectNotToThePath) {
    set_file_security(*machine, "D:\\a\\b\\c", {});
    EXPECT_TRUE(get_file_security(*machine, "D:\\a\\b\\c").empty());
    stdfs::remove(win("D:\\a\\b\\c"));
    stdfs::create_directory(win("D:\\a\\b\\c"));
    EXPECT_EQ(get_file_security(*machine, "D:\\a\\b\\c"), get_file_security(*machine, "D:\\a\\b"));
}

// A missing object, a relative, empty or UNC path, an unknown drive and a symbolic link all give
// not_found for both get and set. A type of 2 and a malformed SID are refused, and neither failure
// changes D:\a.
TEST_F(FileSecurity, MissingObjectsAndBadEntries) {
    const auto before = get_file_security(*machine, "D:\\a");
    stdfs::create_directory_symlink(win("D:\\a"), win("D:\\link"));
    for (const char* path : {"D:\\none", "D:\\a\\none\\x", "a\\b", "", "\\\\server\\share\\a", "Q:\\", "D:\\link"}) {
        EXPECT_EQ(raised([&] { get_file_security(*machine, path); }), errors::not_found) << path;
        EXPECT_EQ(raised([&] { set_file_security(*machine, path, {}); }), errors::not_found) << path;
    }
    EXPECT_EQ(raised([&] { set_file_security(*machine, "D:\\a", {{2, 0, 1, kUsers}}); }), errors::invalid_acl);
    EXPECT_EQ(raised([&] { set_file_security(*machine, "D:\\a", {{0, 0, 1, "S-1-x"}}); }), errors::invalid_sid);
    EXPECT_EQ(get_file_security(*machine, "D:\\a"), before);
}

// Domain and name match without regard to case, and Domain comes back as WEB01. The class name
// follows the account's kind: user, group or system account.
TEST_F(FileSecurity, WmiAccountsResolveUnderTheComputerName) {
    const std::string site1 = make_user("site1");
    const struct {
        const char* moniker;
        const char* class_name;
        std::string sid;
    } found[] = {
        {"winmgmts:Win32_Account.Domain='WEB01',Name='site1'", "Win32_UserAccount", site1},
        {"winmgmts:Win32_Account.Domain='web01',Name='SITE1'", "Win32_UserAccount", site1},
        {"winmgmts:Win32_Account.Domain='WEB01',Name='Users'", "Win32_Group", kUsers},
        {"winmgmts:Win32_Account.Domain='WEB01',Name='Everyone'", "Win32_SystemAccount", kEveryone},
    };
    for (const auto& f : found) {
        const auto account = wmi::get_object(*machine, f.moniker);
        EXPECT_EQ(account->class_name(), f.class_name) << f.moniker;
        EXPECT_EQ(account->get("SID"), Variant(f.sid)) << f.moniker;
        EXPECT_EQ(account->get("Domain"), Variant("WEB01")) << f.moniker;
    }
    // BUILTIN is refused as the domain here even for Users. A name with an escaped quote finds no
    // account, and a malformed SID fails the same way.
    for (const char* missing : {"winmgmts:Win32_Account.Domain='BUILTIN',Name='Users'",
                                "winmgmts:Win32_Account.Domain='WEB01',Name='nobody'",
                                "winmgmts:Win32_Account.Domain='WEB01',Name='o\\'neil'", "Winmgmts:Win32_SID.SID='S-1-x'"})
        EXPECT_EQ(raised([&] { wmi::get_object(*machine, missing); }), wmi::errors::not_found) << missing;

    const auto sid = wmi::get_object(*machine, "Winmgmts:Win32_SID.SID='S-1-5-32-545'");
    EXPECT_EQ(sid->get("BinaryRepresentation"), Variant(base::Bytes{1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 33, 2, 0, 0}));
    EXPECT_EQ(sid->get("AccountName"), Variant("Users"));
}

// Deleting site1 after writing the DACL leaves an entry whose SID names no account.
TEST_F(FileSecurity, WmiDescriptorsReadAndWriteTheDacl) {
    const std::string site1 = make_user("site1");
    set_file_security(*machine, "D:\\a", {{0, 3, 7, site1}, {0, 3, 9, kUsers}});
    winnt::Computer::bind(*machine, "WinNT://WEB01").delete_user("site1");

    wmi::Services services(*machine);
    const std::string path = "Win32_LogicalFileSecuritySetting.Path='D:\\\\a'";
    auto out = services.exec_method(path, "GetSecurityDescriptor");
    EXPECT_EQ(out->get("ReturnValue"), Variant(int32_t{0}));
    auto sd = std::dynamic_pointer_cast<wmi::Instance>(out->get("Descriptor").get<base::ObjectPtr>());
    const auto& dacl = sd->get("DACL").get<base::Array>();
    ASSERT_EQ(dacl.size(), 2u);
    auto trustee = [&](size_t i) {
        auto ace = std::dynamic_pointer_cast<wmi::Instance>(dacl[i].get<base::ObjectPtr>());
        return std::dynamic_pointer_cast<wmi::Instance>(ace->get("Trustee").get<base::ObjectPtr>());
    };
    // A deleted account's entry keeps its SID and has no name any more.
    EXPECT_TRUE(trustee(0)->get("Name").is_null());
    EXPECT_EQ(trustee(0)->get("SIDString"), Variant(site1));
    // Users comes back under the BUILTIN domain, although the Win32_Account lookups above refuse
    // BUILTIN.
    EXPECT_EQ(trustee(1)->get("Name"), Variant("Users"));
    EXPECT_EQ(trustee(1)->get("Domain"), Variant("BUILTIN"));

    // A trustee named without its SID is looked up; one naming nobody refuses
    // the whole descriptor.
    auto ace = wmi::spawn_instance(*wmi::get_object(*machine, "winmgmts:Win32_ACE"));
    auto named = wmi::spawn_instance(*wmi::get_object(*machine, "winmgmts:Win32_Trustee"));
    // The trustee carries a name and domain but no SID, so SetSecurityDescriptor must look it up.
    // The stored entry then holds Everyone's SID with this ACE's flags 3 and mask 5.
    named->set("Name", "Everyone").set("Domain", "WEB01");
    ace->set("AceType", int32_t{0}).set("AceFlags", int32_t{3}).set("AccessMask", int32_t{5}).set("Trustee", base::ObjectPtr(named));
    // The first entry is passed back exactly as it was read, so the deleted account's SID is kept.
    sd->set("DACL", base::Array{dacl[0], Variant(base::ObjectPtr(ace))});
    wmi::Instance in("__PARAMETERS");
    in.set("Descriptor", base::ObjectPtr(sd));
    EXPECT_EQ(services.exec_method(path, "SetSecurityDescriptor", &in)->get("ReturnValue"), Variant(int32_t{0}));
    EXPECT_EQ(get_file_security(*machine, "D:\\a"), (std::vector<Ace>{{0, 3, 7, site1}, {0, 3, 5, kEveryone}}));

    // named is shared with the descriptor inside in, so renaming it changes what the next call
    // sends. That call returns 21, and the stored DACL stays as before.
    named->set("Name", "nobody");
    EXPECT_EQ(services.exec_method(path, "SetSecurityDescriptor", &in)->get("ReturnValue"), Variant(int32_t{21}));
    EXPECT_EQ(get_file_security(*machine, "D:\\a"), (std::vector<Ace>{{0, 3, 7, site1}, {0, 3, 5, kEveryone}}));
    // A path to a missing file gives not_found as soon as the setting object is fetched.
    EXPECT_EQ(raised([&] { wmi::get_object(*machine, "winmgmts:Win32_LogicalFileSecuritySetting.Path='D:\\\\none'"); }),
              wmi::errors::not_found);
}

}  // namespace
}  // namespace vestra::platform::security
