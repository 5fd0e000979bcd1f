// The archive account store: one record file per account.
#include "platform/fs/files.h"
#include "platform/machine/fault_rules.h"
#include "store_fixture.h"

namespace vestra::accounts::ftp_stores::testing {
namespace {

using base::Variant;

class ArchiveStore : public StoreTest {
protected:
    static constexpr std::string_view domain = "example.com";
    // Records sit directly in the domain folder; SetUp makes only Users, so the first add has to
    // make the domain folder.
    const std::string folder = std::string(serv) + "\\Users\\example.com";

    void SetUp() override {
        StoreTest::SetUp();
        std::filesystem::create_directories(win(std::string(serv) + "\\Users"));
    }

    std::string record(std::string_view name) { return folder + "\\" + std::string(name) + ".Archive"; }
    std::string add(std::string_view name, std::string_view password = "pw", std::string_view spacenum = "1") {
        // Unlike the ini stores this call takes an extra argument, here "7", between the server
        // folder and the domain; NumbersAsNumbersOrTexts finds it at record line index 4.
        return result_of(call("kstwoservu", {Variant(name), Variant(password), Variant(spacenum), Variant(www),
                                             Variant(serv), "7", Variant(domain)}));
    }
    std::string edit_password(std::string_view name, std::string_view password) {
        return result_of(call("edittwoservpass", {Variant(name), Variant(password), Variant(serv), Variant(domain)}));
    }
    std::string edit_space(std::string_view name, Variant spacenum) {
        return result_of(call("edittwoservspnum", {Variant(name), spacenum, Variant(serv), Variant(domain)}));
    }
    std::string remove(std::string_view name) {
        return result_of(call("deltwoservu", {Variant(name), Variant(serv), Variant(domain)}));
    }
};

TEST_F(ArchiveStore, AddEditAndDeleteWriteTheGoldenFiles) {
    EXPECT_EQ(add("carol", "pw-carol", "50"), "1");
    EXPECT_TRUE(matches(golden("archive_added.Archive"), read(record("carol"))));
    EXPECT_EQ(perms(record("carol")), std::filesystem::perms(0640));

    EXPECT_EQ(edit_password("carol", "new-carol"), "1");
    EXPECT_TRUE(matches(golden("archive_password.Archive"), read(record("carol"))));

    // The space number may also arrive as an int16_t.
    EXPECT_EQ(edit_space("carol", int16_t{200}), "1");
    EXPECT_TRUE(matches(golden("archive_space.Archive"), read(record("carol"))));

    // A ".Backup" file beside the record goes together with it on delete.
    write(record("carol") + ".Backup", "old");
    EXPECT_EQ(remove("carol"), "1");
    EXPECT_FALSE(exists(record("carol")));
    EXPECT_FALSE(exists(record("carol") + ".Backup"));
    EXPECT_EQ(remove("carol"), "0");
}

TEST_F(ArchiveStore, ExistingRecordIsLeftUntouched) {
    write(record("carol"), "mine");
    EXPECT_EQ(add("carol"), "0");
    EXPECT_EQ(read(record("carol")), "mine");
}

TEST_F(ArchiveStore, MissingRecords) {
    // No domain folder at all, then a domain folder without the record.
    EXPECT_EQ(edit_password("carol", "pw"), "0");
    EXPECT_EQ(remove("carol"), "0");
    // Failing edits and deletes never make the domain folder.
    EXPECT_FALSE(exists(folder));
    write(record("carol") + ".Backup", "old");
    EXPECT_EQ(edit_password("carol", "pw"), "0");
    EXPECT_EQ(edit_space("carol", "1"), "0");
    // Only the backup: it goes, and the answer is still 0.
    EXPECT_EQ(remove("carol"), "0");
    EXPECT_FALSE(exists(record("carol") + ".Backup"));
}

// An account whose name reads like an attribute name keeps its record whole:
// only the real value lines change, and the record keeps its 257 lines.
TEST_F(ArchiveStore, EditsChangeOnlyTheAttributeValues) {
    for (const std::string name : {"Password", "MaxSize", "Val"}) {
        ASSERT_EQ(add(name), "1");
        std::vector<std::string> expected;
        std::istringstream lines(read(record(name)));
        // getline drops only the "\n", so each line still ends in "\r" and adding "\n" back
        // rebuilds the CR LF text exactly.
        for (std::string line; std::getline(lines, line);) expected.push_back(line + "\n");
        // Three rounds show that repeated edits keep rewriting the same two value lines, even
        // where a line's text equals the account name.
        for (int round = 0; round < 3; ++round) {
            ASSERT_EQ(edit_password(name, "new" + std::to_string(round)), "1");
            ASSERT_EQ(edit_space(name, "2"), "1");
        }
        expected[24] = "{{salted:new2}}\r\n";  // the Password value
        // 2 MB in bytes: 2 × 1048576 = 2097152.
        expected[238] = "2097152\r\n";         // the MaxSize value
        std::string text;
        for (const auto& line : expected) text += line;
        EXPECT_TRUE(matches(text, read(record(name)))) << name;
    }
}

TEST_F(ArchiveStore, FailuresReachTheCaller) {
    // The folder above the domain folder is missing: only the last level is made.
    EXPECT_EQ(
        result_of(call("kstwoservu", {"carol", "pw", "1", Variant(www), "D:\\Serv-U\\none", "7", Variant(domain)})),
        "error 76");
    // A space number that is not a number fails with error 13 and leaves no record.
    EXPECT_EQ(add("carol", "pw", "lots"), "error 13");
    EXPECT_FALSE(exists(record("carol")));

    ASSERT_EQ(add("carol"), "1");
    const std::string before = read(record("carol"));
    platform::fs::set_attributes(*machine, record("carol"), platform::fs::attribute::read_only);
    EXPECT_EQ(remove("carol"), "error 70");
    EXPECT_EQ(edit_password("carol", "x"), "error 70");
    // Neither read-only failure has changed the record.
    EXPECT_EQ(read(record("carol")), before);
}

TEST_F(ArchiveStore, FailedWritesLeaveNoFileBehind) {
    // From here on every write to a file matching *.Archive fails with error 61.
    platform::machine::add_fault_rule(machine->store(), {0, "fs", "write", "*.Archive", 61, "Disk full"});
    EXPECT_EQ(add("carol"), "error 61");
    EXPECT_FALSE(exists(record("carol")));

    write(record("dave"), "CUserPasswordAttr\r\nPassword\r\n1\r\n1\r\nVal\r\nold\r\n<<-Password\r\n");
    const std::string before = read(record("dave"));
    EXPECT_EQ(edit_password("dave", "x"), "error 61");
    // The failed edit leaves the old record byte for byte.
    EXPECT_EQ(read(record("dave")), before);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(win(folder))) names.push_back(entry.path().filename());
    // Neither failed write leaves a temporary file in the folder.
    EXPECT_EQ(names, (std::vector<std::string>{"dave.Archive"}));
}

// The panel sends numbers as texts, other callers as numbers: both read alike.
TEST_F(ArchiveStore, NumbersAsNumbersOrTexts) {
    ASSERT_EQ(
        result_of(call("kstwoservu", {"dave", "pw", 2.5, Variant(www), Variant(serv), int32_t{42}, Variant(domain)})),
        "1");
    const auto lines = lines_of(read(record("dave")));
    // The sixth argument, given as int32_t 42, is written as the text 42 at index 4.
    EXPECT_EQ(lines[4], "42");
    // The space number 2.5 gives 2.5 × 1048576 = 2621440 bytes on the MaxSize value line.
    EXPECT_EQ(lines[238], "2621440");
    EXPECT_EQ(edit_space("dave", " 3 "), "1");
    // Spaces around a number given as text are ignored: " 3 " gives 3 × 1048576 = 3145728.
    EXPECT_EQ(lines_of(read(record("dave")))[238], "3145728");
}

TEST_F(ArchiveStore, HomeFolderIsWrittenInTheAnsiCodePage) {
    ASSERT_EQ(result_of(call("kstwoservu", {"dave", "pw", "1", "D:\\站点", Variant(serv), "7", Variant(domain)})), "1");
    // The record doubles each backslash of the home path, and the folder name must appear as
    // exactly these bytes of the ANSI code page.
    EXPECT_NE(read(record("dave")).find("\r\nD:\\\\\xD5\xBE\xB5\xE3\\\\dave\r\n"), std::string::npos);
}

}  // namespace
}  // namespace vestra::accounts::ftp_stores::testing
