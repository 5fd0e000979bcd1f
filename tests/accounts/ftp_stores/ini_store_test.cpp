// The ini account store: ServUdaemon.ini holding every account.
#include "platform/fs/files.h"
#include "platform/fs/folder_work_lock.h"
#include "platform/machine/fault_rules.h"
#include "store_fixture.h"

namespace vestra::accounts::ftp_stores::testing {
namespace {

using base::Variant;
using Lines = std::vector<std::string>;

class IniStore : public StoreTest {
protected:
    // The one store file for every account, directly in the server folder.
    const std::string store = std::string(serv) + "\\ServUdaemon.ini";

    std::string add(std::string_view name, std::string_view password = "pw", std::string_view spacenum = "1") {
        // Unlike the other stores this call takes no domain: name, password, space number, home
        // root, server folder.
        return result_of(
            call("ksservu", {Variant(name), Variant(password), Variant(spacenum), Variant(www), Variant(serv)}));
    }
};

// An account's section as the system writes it for password "pw" and 1 MB;
// without a hash and number given, they are the random ones it draws.
Lines section(const std::string& name, const std::string& hash = "{{salted:pw}}",
              const std::string& last_change = "{{number}}") {
    // Eight lines per account: the header, the password hash, the home folder under the home root,
    // the quota in bytes (1 × 1048576 for 1 MB) and the access line; the delete and space-edit
    // cases below rely on this layout.
    return {"[USER=" + name + "|1]",
            "Password=" + hash,
            "HomeDir=D:\\www\\" + name,
            "RelPaths=1",
            "DiskQuota=1|1048576|0",
            "PasswordLastChange=" + last_change,
            "TimeOut= 600",
            "Access1=D:\\www\\" + name + "|RWAMLCDP"};
}

// The same as it stands in a store already written.
Lines stored_section(const std::string& name) {
    // A fixed hash and change number, so a section already in the file is compared literally.
    return section(name, "kmB3E2F4D0A8C6B1E9F7D5A3C1E2F4D6B8", "1212244797");
}

Lines operator+(Lines a, const Lines& b) {
    // a is taken by value, so the left list is copied, extended and returned, and neither operand
    // changes.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each step compares the whole file with its golden file, so every step starts from the output of
// the one before.
TEST_F(IniStore, AddEditAndDeleteWriteTheGoldenFiles) {
    write(store, golden("ini_seed.ini"));

    EXPECT_EQ(add("carol", "pw-carol", "50"), "1");
    EXPECT_TRUE(matches(golden("ini_added.ini"), read(store)));

    EXPECT_EQ(result_of(call("editservpass", {"bob", "new-bob", Variant(serv)})), "1");
    EXPECT_TRUE(matches(golden("ini_password.ini"), read(store)));

    // The space number arrives here as an int16_t.
    EXPECT_EQ(result_of(call("editservspnum", {"carol", int16_t{200}, Variant(serv)})), "1");
    EXPECT_TRUE(matches(golden("ini_space.ini"), read(store)));

    EXPECT_EQ(result_of(call("delservu", {"alice", Variant(serv)})), "1");
    EXPECT_TRUE(matches(golden("ini_deleted.ini"), read(store)));
}

struct Case {
    // Lets gtest print a case by its description when a parameterized test fails.
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

    const char* what;
    Lines before;
    const char* member;
    std::vector<Variant> args;  // the store folder is appended
    Lines after;
};

// Runs the IniStore fixture once for each Case given below.
class IniStoreCases : public IniStore, public ::testing::WithParamInterface<Case> {};

// Each case writes its before lines, calls the member with the server folder added as last
// argument, expects "1" and compares the whole file with the after lines.
TEST_P(IniStoreCases, RewritesTheStore) {
    const Case& c = GetParam();
    write(store, crlf_lines(c.before));
    std::vector<Variant> args = c.args;
    args.emplace_back(serv);
    EXPECT_EQ(result_of(call(c.member, args)), "1");
    EXPECT_TRUE(matches(crlf_lines(c.after), read(store)));
}

// The server folder is missing on purpose; RewritesTheStore appends it.
const std::vector<Variant> add_dave = {"dave", "pw", "1", "D:\\www"};
// A store holding alice and bob: their account lines and their fixed sections.
const Lines two_accounts = Lines{"[GLOBAL]", "[Domain1]", "User1=alice|1|0", "User2=bob|1|0"} +
                           stored_section("alice") + stored_section("bob");

// Traced cases: deleting b removes its header and the next seven lines, so of "1" to "8" only "8"
// is left and c becomes User2; a delete also stops at the next [USER= header, as with dave's
// two-line section; the space edit writes DiskQuota on the fifth line of a dave section, but the
// second dave section reaches erin's header first and is left. Tests are named case0, case1 and so
// on because the descriptions contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniStoreCases,
    ::testing::Values(
        Case{"add to an empty file", {}, "ksservu", add_dave, Lines{"[Domain1]", "User1=dave|1|0"} + section("dave")},
        Case{"add to a file without [Domain1]",
             {"[GLOBAL]", "", "Version=1"},
             "ksservu",
             add_dave,
             Lines{"[GLOBAL]", "ReloadSettings=True", "Version=1", "[Domain1]", "User1=dave|1|0"} + section("dave")},
        Case{"add where no section follows [Domain1]",
             {"[Domain1]", "User1=alice|1|0", "Other=1"},
             "ksservu",
             add_dave,
             Lines{"[Domain1]", "User1=alice|1|0", "Other=1", "User2=dave|1|0"} + section("dave")},
        Case{"add an existing name: a second line and section",
             two_accounts,
             "ksservu",
             {"alice", "pw", "1", "D:\\www"},
             Lines{"[GLOBAL]", "ReloadSettings=True", "[Domain1]", "User1=alice|1|0", "User2=bob|1|0",
                   "User3=alice|1|0"} +
                 stored_section("alice") + stored_section("bob") + section("alice")},
        Case{"add closes [Domain1] before the next domain, whose lines keep their numbers",
             {"[Domain1]", "User1=alice|1|0", "[Domain2]", "User7=zed|1|0"},
             "ksservu",
             add_dave,
             Lines{"[Domain1]", "User1=alice|1|0", "User2=dave|1|0", "[Domain2]", "User7=zed|1|0"} + section("dave")},
        Case{"delete the second of three",
             {"[Domain1]", "User1=a|1|0", "User2=b|1|0", "User3=c|1|0", "[USER=a|1]", "[USER=b|1]", "1", "2", "3", "4",
              "5", "6", "7", "8", "[USER=c|1]", "x"},
             "delservu",
             {"b"},
             {"[Domain1]", "User1=a|1|0", "User2=c|1|0", "[USER=a|1]", "8", "[USER=c|1]", "x"}},
        Case{"delete an absent account: renumbered, reload added, empty lines kept",
             {"[GLOBAL]", "", "[Domain1]", "User2=alice|1|0", "", "User5=bob|1|0", "User9=x"},
             "delservu",
             {"carol"},
             {"[GLOBAL]", "ReloadSettings=True", "", "[Domain1]", "User1=alice|1|0", "", "User2=bob|1|0", "User3=x"}},
        Case{"delete stops at a section that ends early",
             {"[Domain1]", "User1=dave|1|0", "User2=erin|1|0", "[USER=dave|1]", "Password=x", "[USER=erin|1]",
              "Password=y", "HomeDir=D:\\www\\erin"},
             "delservu",
             {"dave"},
             {"[Domain1]", "User1=erin|1|0", "[USER=erin|1]", "Password=y", "HomeDir=D:\\www\\erin"}},
        Case{"delete renumbers only the account lines of [Domain1]",
             {"[GLOBAL]", "User7=setting", "[Domain1]", "User1=a|1|0", "Users=3", "User4=b|1|0", "[Domain2]",
              "User9=c|1|0"},
             "delservu",
             {"a"},
             {"[GLOBAL]", "ReloadSettings=True", "User7=setting", "[Domain1]", "Users=3", "User1=b|1|0", "[Domain2]",
              "User9=c|1|0"}},
        Case{"add puts reload lines only before [Domain1]",
             {"[GLOBAL]", "[Domain1]", "User1=a|1|0", "[USER=a|1]", "[GLOBAL]"},
             "ksservu",
             add_dave,
             Lines{"[GLOBAL]", "ReloadSettings=True", "[Domain1]", "User1=a|1|0", "User2=dave|1|0", "[USER=a|1]",
                   "[GLOBAL]"} +
                 section("dave")},
        Case{"delete puts reload lines only before the account line",
             {"[GLOBAL]", "[Domain1]", "User1=a|1|0", "User2=b|1|0", "[USER=a|1]", "x", "[GLOBAL]"},
             "delservu",
             {"a"},
             {"[GLOBAL]", "ReloadSettings=True", "[Domain1]", "User1=b|1|0", "[GLOBAL]"}},
        Case{"delete of an absent account puts reload lines everywhere",
             {"[Domain1]", "User1=a|1|0", "[GLOBAL]"},
             "delservu",
             {"zed"},
             {"[Domain1]", "User1=a|1|0", "[GLOBAL]", "ReloadSettings=True"}},
        Case{"renumbering keeps each value up to a second =; the account line must match whole",
             {"[Domain1]", "User1=a|1|0=x", "User3=a|1|0", "User3=c=d"},
             "delservu",
             {"a"},
             {"[Domain1]", "User1=a|1|0", "User2=c"}},
        Case{"password of an absent account: only the reload line",
             two_accounts,
             "editservpass",
             {"carol", "new"},
             Lines{"[GLOBAL]", "ReloadSettings=True", "[Domain1]", "User1=alice|1|0", "User2=bob|1|0"} +
                 stored_section("alice") + stored_section("bob")},
        Case{"password edit stops at a section that ends at its header",
             {"[USER=dave|1]", "[USER=erin|1]", "Password=y"},
             "editservpass",
             {"dave", "new"},
             {"[USER=dave|1]", "[USER=erin|1]", "Password=y"}},
        Case{"password of a header on the last line",
             {"Password=y", "[USER=dave|1]"},
             "editservpass",
             {"dave", "new"},
             {"Password=y", "[USER=dave|1]"}},
        Case{"space edit of every section of the name, never past one",
             {"[USER=dave|1]", "P", "H", "R", "D", "[USER=dave|1]", "P", "H", "[USER=erin|1]", "P", "H", "R", "D"},
             "editservspnum",
             {"dave", "2"},
             {"[USER=dave|1]", "P", "H", "R", "DiskQuota=1|2097152|0", "[USER=dave|1]", "P", "H", "[USER=erin|1]", "P",
              "H", "R", "D"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

// Files this system did not write: a last line without CR LF, a CR alone
// inside a line.
TEST_F(IniStore, LinesEndOnlyAtCrLfAndEveryWrittenLineEndsWithOne) {
    // One case as raw text, since the line endings themselves are what is checked.
    struct Raw {
        std::string before;
        const char* member;
        std::vector<Variant> args;
        std::string after;
    };
    const std::vector<Raw> cases = {
        {"[GLOBAL]\r\nNote=a\rb\r\nVersion=1", "ksservu", add_dave,
         "[GLOBAL]\r\nReloadSettings=True\r\nNote=a\rb\r\nVersion=1\r\n[Domain1]\r\nUser1=dave|1|0\r\n" +
             crlf_lines(section("dave"))},
        {"[Domain1]\r\nUser1=dave|1|0\r\nUser2=erin|1|0\r\n[USER=erin|1]\r\nx",
         "delservu",
         {"dave"},
         "[Domain1]\r\nUser1=erin|1|0\r\n[USER=erin|1]\r\nx\r\n"},
        {"[USER=erin|1]\r\nPassword=old",
         "editservpass",
         {"erin", "new"},
         "[USER=erin|1]\r\nPassword={{salted:new}}\r\n"},
        {"[USER=erin|1]\r\nP\r\nH\r\nR\r\nD\r\nTail\rEnd",
         "editservspnum",
         {"erin", "1"},
         "[USER=erin|1]\r\nP\r\nH\r\nR\r\nDiskQuota=1|1048576|0\r\nTail\rEnd\r\n"},
    };
    // Each case writes the store anew, so no case sees another's result.
    for (const Raw& c : cases) {
        write(store, c.before);
        std::vector<Variant> args = c.args;
        args.emplace_back(serv);
        EXPECT_EQ(result_of(call(c.member, args)), "1") << c.member;
        // A lone CR stays inside its line, and the last line, which had no CR LF, gets one.
        EXPECT_TRUE(matches(c.after, read(store))) << c.member;
    }
}

TEST_F(IniStore, PasswordEditDrawsAHashOfTheNewPassword) {
    // Only dave's section, with the fixed hash, is in the file.
    write(store, crlf_lines(stored_section("dave")));
    ASSERT_EQ(result_of(call("editservpass", {"dave", "secret", Variant(serv)})), "1");
    const std::string after = read(store);
    // "Password=" is 9 characters and the hash is 34, the length of the fixed one, so this cuts
    // out the new hash to check against "secret".
    EXPECT_TRUE(is_salted_hash_of(after.substr(after.find("Password=") + 9, 34), "secret")) << after;
}

TEST_F(IniStore, MissingServerFolderTouchesNothing) {
    const std::vector<std::pair<const char*, std::vector<Variant>>> calls = {
        {"ksservu", {"dave", "pw", "1", "D:\\www", "D:\\NoServer"}},
        {"delservu", {"dave", "D:\\NoServer"}},
        {"editservpass", {"dave", "pw", "D:\\NoServer"}},
        {"editservspnum", {"dave", "1", "D:\\NoServer"}},
    };
    // A snapshot of the whole drive, so any file or folder a failing call made would show.
    const auto before = drive_snapshot();
    // Each member answers 0 when the server folder does not exist.
    for (const auto& [member, args] : calls) EXPECT_EQ(result_of(call(member, args)), "0") << member;
    EXPECT_EQ(drive_snapshot(), before);
}

TEST_F(IniStore, FailuresReachTheCallerAndLeaveTheFile) {
    // No store file in an existing folder: nothing is left there either.
    EXPECT_EQ(add("dave"), "error 53");
    EXPECT_EQ(result_of(call("delservu", {"dave", Variant(serv)})), "error 53");
    // Neither failure leaves any file in the server folder.
    EXPECT_TRUE(std::filesystem::is_empty(win(serv)));

    write(store, crlf_lines(two_accounts));
    const std::string before = read(store);
    // "many" as space number fails with error 13.
    EXPECT_EQ(add("dave", "pw", "many"), "error 13");
    // 1e300 does not fit the space number and gives error 6.
    EXPECT_EQ(result_of(call("editservspnum", {"alice", 1e300, Variant(serv)})), "error 6");
    platform::fs::set_attributes(*machine, store, platform::fs::attribute::read_only);
    // A read-only store makes the password edit fail with error 70.
    EXPECT_EQ(result_of(call("editservpass", {"alice", "pw", Variant(serv)})), "error 70");
    // None of the three failures has changed the file.
    EXPECT_EQ(read(store), before);
}

TEST_F(IniStore, FailedWriteLeavesTheOldFileWhole) {
    write(store, crlf_lines(two_accounts));
    const std::string before = read(store);
    // From here on writes to files ending in ServUdaemon.ini fail with error 61.
    platform::machine::add_fault_rule(machine->store(), {0, "fs", "write", "*ServUdaemon.ini", 61, "Disk full"});
    EXPECT_EQ(add("dave"), "error 61");
    EXPECT_EQ(result_of(call("delservu", {"alice", Variant(serv)})), "error 61");
    // Both failed writes leave the old text whole.
    EXPECT_EQ(read(store), before);
    // Nothing but the store is left in the folder: its lock is the machine's.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(win(serv))) names.push_back(entry.path().filename());
    // Not even a temporary file remains beside the store.
    EXPECT_EQ(names, (std::vector<std::string>{"ServUdaemon.ini"}));
}

// While another call has the store's folder (named in other letter cases), a
// call waits its turn at most "lock_wait_seconds" and then fails unchanged.
TEST_F(IniStore, ACallWithoutItsTurnChangesNothing) {
    write(store, crlf_lines(two_accounts));
    const std::string before = read(store);
    // No waiting at all, so a call fails at once when the folder is taken.
    machine->set_setting("lock_wait_seconds", "0");
    std::string upper(serv);
    // Upper-casing the folder path shows that the lock goes by folder whatever the letter case.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    {
        // Holds the folder's work lock until the end of this block, as another call would.
        const platform::fs::FolderWorkLock other_call(*machine, upper + "\\", std::chrono::milliseconds(0));
        // Both calls fail with the lock error code and write nothing.
        EXPECT_EQ(add("dave"), "error " + std::to_string(platform::machine::kLockNotTaken));
        EXPECT_EQ(result_of(call("delservu", {"alice", Variant(serv)})),
                  "error " + std::to_string(platform::machine::kLockNotTaken));
        EXPECT_EQ(read(store), before);
    }
    // Once the block has ended and the lock is released, the same add succeeds.
    EXPECT_EQ(add("dave"), "1");
}

TEST_F(IniStore, HomeFolderIsWrittenInTheAnsiCodePage) {
    // An empty store file is enough for an add.
    write(store, "");
    ASSERT_EQ(result_of(call("ksservu", {"dave", "pw", "1", "D:\\站点", Variant(serv)})), "1");
    // Here the backslashes of the home path are written single, and the folder name must appear as
    // exactly these bytes of the ANSI code page.
    EXPECT_NE(read(store).find("HomeDir=D:\\\xD5\xBE\xB5\xE3\\dave\r\n"), std::string::npos);
}

}  // namespace
}  // namespace vestra::accounts::ftp_stores::testing
