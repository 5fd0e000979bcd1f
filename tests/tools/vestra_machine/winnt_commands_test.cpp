/*
 * Runs the vestra-machine "user" and "acl" commands in a child process against a temporary machine
 * named WEB01. "user" prints an account's name, SID, full name, flags, whether a password is set
 * and its groups, but never the password or its stored hash. "acl" prints each access entry of a
 * file's DACL with its type, mask, account name and inheritance flags.
 */
#include <gtest/gtest.h>

#include "platform/security/file_security.h"
#include "platform/winnt/directory.h"
#include "support/child.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {

class WinntCommands : public TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        machine->set_setting("computer_name", "WEB01");
    }
    Finished tool(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {VESTRA_BIN_DIR "/vestra-machine"};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_tool(argv, {"VESTRA_MACHINE=" + machine->root().string()});
    }
};

TEST_F(WinntCommands, UserShowsTheAccountButNeverItsHash) {
    auto computer = platform::winnt::Computer::bind(*machine, "WinNT://WEB01");
    auto user = computer.create_user("site1");
    user.set_info();
    user.set_password("pass-word-1");
    user.put_full_name("Site One");
    user.put_user_flags(65536);
    user.set_info();
    computer.get_group("Users").add("WinNT://WEB01/site1");
    computer.get_group("IIS_WPG").add("WinNT://WEB01/site1");

    // The account is looked up as "SITE1", so lookup ignores case.
    const Finished out = tool({"user", "SITE1"});
    ASSERT_EQ(out.status, 0) << out.err;
    // Flags are printed in decimal and in hex, the password only as "set", and groups in the order
    // they were joined.
    for (const std::string& line : std::vector<std::string>{"name         site1\n", "sid          " + user.sid() + "\n", "full name    Site One\n",
                                    "flags        65536 (0x10000)\n", "password     set\n", "groups       Users, IIS_WPG\n"})
        EXPECT_NE(out.out.find(line), std::string::npos) << line << "in:\n" << out.out;
    // Neither the stored hash text nor the clear password may appear in the output.
    EXPECT_EQ(out.out.find("$y$"), std::string::npos) << out.out;
    EXPECT_EQ(out.out.find("pass-word-1"), std::string::npos);

    // An unknown account must give a non-zero status.
    EXPECT_NE(tool({"user", "nobody"}).status, 0);
}

TEST_F(WinntCommands, AclShowsEachEntry) {
    std::filesystem::create_directories(win("C:\\www\\site1"));
    platform::security::set_file_security(*machine, "C:\\www\\site1",
                                          {{0, 3, 0x1301BF, "S-1-1-0"}, {1, 0x10, 0x120089, "S-1-5-32-545"}});
    const Finished out = tool({"acl", "c:\\WWW\\site1"});
    ASSERT_EQ(out.status, 0) << out.err;
    // The path is echoed exactly as given, with its own case.
    EXPECT_EQ(out.out, "c:\\WWW\\site1\n"
                       "  allow  0x1301BF  Everyone  (OI)(CI)\n"
                       "  deny   0x120089  BUILTIN\\Users  (I)\n");
    EXPECT_NE(tool({"acl", "C:\\none"}).status, 0);
}

}  // namespace
}  // namespace vestra::testing
