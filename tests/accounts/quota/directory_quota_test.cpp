// addquota, editquota and delquota through the directory quota program.
#include <fstream>

#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/machine/fault_rules.h"
#include "platform/process/process.h"
#include "platform/quota/directory_quotas.h"
#include "support/temp_machine.h"

namespace vestra::accounts::quota {
namespace {

namespace stdfs = std::filesystem;
using base::Variant;

// The fixture folder name contains a blank, which exercises quoting in the command lines.
class DirectoryQuotas : public testing::TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        stdfs::create_directories(win("D:\\") / "web" / "user 1");
    }

    std::string result(std::string_view member, std::vector<Variant> args) { return testing::text_of(call(member, args)); }

    // The limit in MB of the quota on a folder; -1 when there is none.
    double limit_mb(std::string_view folder) {
        // The quota is looked up by the host path relative to the machine root. Its byte limit is
        // divided by 1048576, so 104857600 bytes gives 100.
        const auto host = win(folder);
        const auto quota = platform::quota::find_directory_quota(
            *machine, host.lexically_relative(machine->root()).generic_string());
        return quota ? static_cast<double>(quota->limit) / 1048576 : -1;
    }

    // Runs the program itself: its output, or its exit code.
    std::string output_of(const std::string& arguments) {
        std::string output;
        platform::process::run_captured(*machine, "dirquota.exe " + arguments,
                                        [&](std::string_view bytes) { output += bytes; });
        return output;
    }
    int code_of(const std::string& arguments) {
        return platform::process::run_and_wait(*machine, "dirquota.exe " + arguments);
    }
};

TEST_F(DirectoryQuotas, AddEditAndDeleteOnAFolderWithBlanks) {
    // The path is passed in upper case, yet the quota is listed under the folder's own case (see
    // the windows_path check). An empty third argument puts the quota on the folder itself.
    EXPECT_EQ(result("addquota", {"D:\\WEB\\user 1", "100", ""}), "1");
    EXPECT_EQ(limit_mb("D:\\web\\user 1"), 100);
    const auto quotas = platform::quota::list_directory_quotas(*machine);
    ASSERT_EQ(quotas.size(), 1u);
    EXPECT_EQ(quotas[0].windows_path, "D:\\web\\user 1");

    // editquota also accepts a double limit and an empty Variant as the third argument.
    EXPECT_EQ(result("editquota", {"D:\\web\\user 1", 250.0, Variant()}), "1");
    EXPECT_EQ(limit_mb("D:\\web\\user 1"), 250);
    EXPECT_EQ(result("delquota", {"D:\\web\\user 1", ""}), "1");
    EXPECT_EQ(limit_mb("D:\\web\\user 1"), -1);
    // A repeated delquota still returns 1.
    EXPECT_EQ(result("delquota", {"D:\\web\\user 1", ""}), "1");  // none there: still 1
}

// The folder may go before its quota (a space deleted with its files): the quota
// is still removed by its path, in any letter case, and only that one.
TEST_F(DirectoryQuotas, TheQuotaOfAFolderThatIsGoneIsRemovedByItsPath) {
    // "user 10" shares the prefix "user 1", so deleting "user 1" must not remove it.
    stdfs::create_directories(win("D:\\web") / "user 10");
    ASSERT_EQ(result("addquota", {"D:\\web\\user 1", "100", ""}), "1");
    ASSERT_EQ(result("addquota", {"D:\\web\\user 10", "100", ""}), "1");
    stdfs::remove_all(win("D:\\web") / "user 1");
    EXPECT_EQ(result("delquota", {"D:\\WEB\\User 1", ""}), "1");
    const auto left = platform::quota::list_directory_quotas(*machine);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].windows_path, "D:\\web\\user 10");
    // Only delete names a folder that is gone; add and modify still need it.
    EXPECT_NE(output_of("quota modify /path:\"D:\\web\\user 1\" /limit:2mb").find("(0x80070003"), std::string::npos);
    // The quota of "user 1" is already gone, so this delete exits with 1.
    EXPECT_EQ(code_of("quota delete /path:\"D:\\web\\user 1\" /Quiet"), 1);
    stdfs::remove_all(win("D:\\web"));
    // The whole /path: switch is quoted, and the path has another case and a trailing "\."; the
    // output reports the stored path.
    EXPECT_EQ(output_of("quota delete \"/path:d:\\web\\USER 10\\.\" /Quiet"),
              "Quotas on the following paths were deleted successfully:\r\n    D:\\web\\user 10\r\n");
    EXPECT_TRUE(platform::quota::list_directory_quotas(*machine).empty());
}

TEST_F(DirectoryQuotas, AStarPutsTheQuotaOnEachSubfolder) {
    stdfs::create_directories(win("D:\\web") / "user2");
    // "*" quotas each subfolder, but D:\web itself gets none.
    EXPECT_EQ(result("addquota", {"D:\\web", "5", "*"}), "1");
    EXPECT_EQ(limit_mb("D:\\web\\user 1"), 5);
    EXPECT_EQ(limit_mb("D:\\web\\user2"), 5);
    EXPECT_EQ(limit_mb("D:\\web"), -1);
    EXPECT_EQ(result("addquota", {"D:\\web", "7", "x"}), "1");  // any other tph: the folder itself
    EXPECT_EQ(limit_mb("D:\\web"), 7);
}

// The program replaced by a script that records the arguments of each run, one
// line per run, each argument in brackets.
TEST_F(DirectoryQuotas, CommandLinesAsEachOperationBuildsThem) {
    const stdfs::path log = dir / "dirquota.log";
    const stdfs::path program = win("C:\\WINDOWS\\System32") / "dirquota.exe";
    stdfs::remove(program);
    // The script appends each argument in brackets, then a newline, so each run is one log line.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> '" << log.string()
                           << "'\necho >> '" << log.string() << "'\n";
    stdfs::permissions(program, stdfs::perms::owner_all);
    // Reading the log deletes it, so each check sees only the runs since the previous check.
    const auto runs = [&] {
        std::ifstream in(log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        stdfs::remove(log);
        return lines;
    };
    using Lines = std::vector<std::string>;

    // "\." is appended to the path, and each addquota runs Add and then Modify with
    // /Reset-PeakUsage, in that order.
    EXPECT_EQ(result("addquota", {"D:\\web\\user1", int16_t{100}, ""}), "1");
    EXPECT_EQ(runs(), (Lines{"[Quota][Add][/Path:D:\\web\\user1\\.][/limit:100mb]",
                             "[Quota][Modify][/Path:D:\\web\\user1\\.][/Reset-PeakUsage]"}));
    EXPECT_EQ(result("addquota", {"D:\\web\\user 1", "100", "*"}), "1");
    EXPECT_EQ(runs(), (Lines{"[Quota][Add][/Path:D:\\web\\user 1\\*][/limit:100mb]",
                             "[Quota][Modify][/Path:D:\\web\\user 1\\*][/Reset-PeakUsage]"}));
    // A limit that is no number starts no command for its line only.
    EXPECT_EQ(result("addquota", {"D:\\web\\user1", "lots", "x"}), "1");
    EXPECT_EQ(runs(), (Lines{"[Quota][Modify][/Path:D:\\web\\user1\\.][/Reset-PeakUsage]"}));

    EXPECT_EQ(result("editquota", {"D:\\web\\user 1", 250.0, ""}), "1");
    // editquota puts the limit and the peak reset into a single Modify run.
    EXPECT_EQ(runs(), (Lines{"[Quota][Modify][/Path:D:\\web\\user 1\\.][/limit:250mb][/Reset-PeakUsage]"}));
    // An empty limit starts no run at all.
    EXPECT_EQ(result("editquota", {"D:\\web\\user1", "", ""}), "1");
    EXPECT_TRUE(runs().empty());

    // The embedded quotes stay inside the one /Path argument.
    EXPECT_EQ(result("delquota", {"D:\\web\\a\" /limit:1mb \"b", "*"}), "1");
    EXPECT_EQ(runs(), (Lines{"[Quota][Delete][/Path:D:\\web\\a\" /limit:1mb \"b\\*][/Quiet]"}));
}

TEST_F(DirectoryQuotas, CallerTextNeverBecomesAnotherArgument) {
    // None of these three calls creates a quota, as the following empty-list check shows, yet each
    // returns 1.
    EXPECT_EQ(result("addquota", {"D:\\web\\user 1", "100 /limit:1", ""}), "1");
    // Unquoted, this would be a second /path: and the command would succeed.
    EXPECT_EQ(result("addquota", {"D:\\web\\user 1\" /limit:1mb /path:\"D:\\web\\user 1", "3", ""}), "1");
    EXPECT_EQ(result("addquota", {"D:\\web\\user 1", "-5", ""}), "1");
    EXPECT_TRUE(platform::quota::list_directory_quotas(*machine).empty());
    EXPECT_EQ(result("addquota", {"D:\\web\\user 1", "3", ""}), "1");
    // Even after editquota with "1.5", the limit stays at 3 MB.
    EXPECT_EQ(result("editquota", {"D:\\web\\user 1", "1.5", ""}), "1");
    EXPECT_EQ(limit_mb("D:\\web\\user 1"), 3);
}

TEST_F(DirectoryQuotas, FailuresOfTheProgramArePassedOver) {
    EXPECT_EQ(result("addquota", {"D:\\web\\missing", "10", ""}), "1");
    EXPECT_TRUE(platform::quota::list_directory_quotas(*machine).empty());
    // The fault rule on CreateProcess stops the program from starting; addquota still answers 1
    // and creates no quota.
    platform::machine::add_fault_rule(machine->store(), {0, "process", "CreateProcess", "*", 2, "cannot start"});
    EXPECT_EQ(result("addquota", {"D:\\web\\user 1", "10", ""}), "1");
    EXPECT_TRUE(platform::quota::list_directory_quotas(*machine).empty());
}

TEST_F(DirectoryQuotas, WithoutTheProgramNothingStarts) {
    stdfs::remove(win("C:\\WINDOWS\\System32") / "dirquota.exe");
    // Without the program, all three members answer the same number instead of 1.
    EXPECT_EQ(result("addquota", {"D:\\web\\user 1", "10", ""}), "-226250");
    EXPECT_EQ(result("editquota", {"D:\\web\\user 1", "10", ""}), "-226250");
    EXPECT_EQ(result("delquota", {"D:\\web\\user 1", ""}), "-226250");
}

TEST_F(DirectoryQuotas, TheProgramReportsExistingAndMissingQuotas) {
    const std::string add = "quota add /path:\"D:\\web\\user 1\\.\" /limit:1mb";
    EXPECT_EQ(code_of(add), 0);
    // The second add of the same quota exits with 1 and reports it as already existing.
    EXPECT_EQ(code_of(add), 1);
    EXPECT_EQ(output_of(add),
              "Quotas on the following paths could not be created:\r\n"
              "    D:\\web\\user 1 (0x80045303, The specified quota already exists.)\r\n");

    const std::string remove = "quota delete /path:\"D:\\web\\USER 1\"";
    // Without /Quiet, delete waits for a confirmation; with none given it is cancelled, so the 1
    // MB quota stays.
    EXPECT_NE(output_of(remove).find("(cancelled)"), std::string::npos);  // no one answers the question
    EXPECT_EQ(limit_mb("D:\\web\\user 1"), 1);
    EXPECT_EQ(output_of(remove + " /Quiet"),
              "Quotas on the following paths were deleted successfully:\r\n    D:\\web\\user 1\r\n");
    EXPECT_EQ(code_of(remove + " /Quiet"), 1);
    // The folder that does not exist and the existing folder without a quota produce different
    // error codes in the output.
    EXPECT_NE(output_of("quota modify /path:D:\\web\\user1 /limit:2mb").find("(0x80070003"), std::string::npos);
    EXPECT_NE(output_of("quota modify \"/path:D:\\web\\user 1\" /limit:2mb").find("(0x80045301"),
              std::string::npos);
    EXPECT_NE(output_of("quota add /path:D:\\web /limit:lots").find("Invalid value for /Limit"), std::string::npos);
}

}  // namespace
}  // namespace vestra::accounts::quota
