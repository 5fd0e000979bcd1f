/*
 * Tests the process layer on a temporary machine: Windows-style command-line splitting, program
 * lookup, resolving an unquoted path with blanks, capturing output, start failures, fault rules,
 * exit codes, detached starts and a started program's handle. The fixture installs the helper
 * program at C:\tools\helper.exe, and each test drives it through run_captured, run_and_wait or
 * start_detached, with words such as out, err, bytes, args, env, exit, touch and own-handle on its
 * command line.
 */
#include "platform/process/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "base/codepage.h"
#include "platform/machine/fault_rules.h"
#include "platform/process/process_table.h"
#include "support/helper_program.h"
#include "support/temp_machine.h"

namespace vestra::platform::process {
namespace {

using Args = std::vector<std::string>;

// Backslashes matter only before a quote: an even run is halved and the quote groups; an odd run
// is halved and leaves a literal quote.
TEST(SplitCommandLine, WindowsRules) {
    const struct {
        const char* line;
        Args args;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"ping 127.0.0.1 -n 1", {"ping", "127.0.0.1", "-n", "1"}},
        {"  ping\t a  ", {"ping", "a"}},
        {R"("C:\Program Files\x.exe" a)", {R"(C:\Program Files\x.exe)", "a"}},
        {R"(C:\dir\x.exe "a b" c)", {R"(C:\dir\x.exe)", "a b", "c"}},
        {R"(p a\\b c\d)", {"p", R"(a\\b)", R"(c\d)"}},           // backslashes not before a quote stay
        {R"(p a\"b)", {"p", R"(a"b)"}},                           // 1 backslash + quote: literal quote
        {R"(p a\\"b c")", {"p", R"(a\b c)"}},                     // 2 backslashes + quote: \ and grouping
        {R"(p a\\\"b)", {"p", R"(a\"b)"}},                        // 3 backslashes + quote: \ and literal
        {R"(p "a""b" c)", {"p", R"(a"b)", "c"}},                  // "" inside quotes: a literal quote
        {R"(p "" x)", {"p", "", "x"}},                            // an empty argument
        {R"(p "C:\dir\\" next)", {"p", R"(C:\dir\)", "next"}},    // trailing backslash of a quoted folder
        {R"(p a"b c"d)", {"p", "ab cd"}},                         // quotes in the middle group too
        {R"(p "open)", {"p", "open"}},                            // an unclosed quote runs to the end
        {R"("C:\a b\p.exe"x y)", {R"(C:\a b\p.exe)", "x", "y"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_command_line(c.line), c.args) << c.line;
}

class Process : public testing::TempMachine {
protected:
    // install_helper needs the machine that TempMachine::SetUp creates, so these two calls keep
    // this order.
    void SetUp() override {
        TempMachine::SetUp();
        testing::install_helper(*machine);
    }

    // Collects every chunk the callback receives, in order, including the empty chunk the tests
    // below expect last.
    std::vector<std::string> reads(std::string_view command_line) {
        std::vector<std::string> pieces;
        run_captured(*machine, command_line, [&](std::string_view bytes) { pieces.emplace_back(bytes); });
        return pieces;
    }

    static std::string joined(const std::vector<std::string>& pieces) {
        std::string all;
        for (const auto& p : pieces) all += p;
        return all;
    }
};

// Lookup ignores case, adds .exe to a name without one and accepts forward slashes. The missing
// list shows that a bare helper, relative folders, parent steps, UNC paths, another drive and
// another extension all find nothing.
TEST_F(Process, FindsProgramsLikeWindows) {
    const auto ping = win("C:\\WINDOWS\\System32\\ping.exe");
    EXPECT_EQ(find_program(*machine, "ping"), ping);
    EXPECT_EQ(find_program(*machine, "PING.EXE"), ping);
    EXPECT_EQ(find_program(*machine, "c:\\windows\\system32\\Ping"), ping);
    EXPECT_EQ(find_program(*machine, "C:/tools/helper.exe"), win("C:\\tools\\helper.exe"));
    for (const char* missing : {"", "nosuch", "ping.com", "helper", "System32\\ping.exe", "..\\ping.exe",
                                "\\\\server\\share\\ping.exe", "D:\\ping.exe", "C:\\..\\..\\ping.exe"})
        EXPECT_FALSE(find_program(*machine, missing)) << missing;

    // An unquoted path with blanks: each text up to a blank in turn, as Windows tries them.
    const auto helper = std::filesystem::read_symlink(win("C:\\tools\\helper.exe"));
    std::filesystem::create_directories(win("C:\\") / "my tools");
    std::filesystem::create_symlink(helper, win("C:\\my tools") / "helper.exe");
    std::filesystem::create_directories(win("C:\\") / "t d");
    std::filesystem::create_symlink(helper, win("C:\\t d") / "r.exe");
    // With C:\t.exe present, the first candidate "C:\t" resolves to it, so the rest of the path
    // becomes arguments, as the third line expects.
    std::filesystem::create_symlink(helper, win("C:\\") / "t.exe");
    const struct {
        const char* line;
        const char* program;  // nullptr: none found
        std::vector<std::string> args;
    } lines[] = {
        {"C:\\my tools\\helper.exe out \"a b\"", "C:\\my tools\\helper.exe", {"C:\\my tools\\helper.exe", "out", "a b"}},
        {"  \"C:\\my tools\\helper.exe\" x", "C:\\my tools\\helper.exe", {"C:\\my tools\\helper.exe", "x"}},
        {"C:\\t d\\r.exe a", "C:\\t.exe", {"C:\\t", "d\\r.exe", "a"}},  // C:\t.exe comes first
        {"ping -n 1", "C:\\WINDOWS\\System32\\ping.exe", {"ping", "-n", "1"}},
        {"C:\\my tools\\nosuch.exe x", nullptr, {}},
        {"\"C:\\my tools\\helper.exe", "C:\\my tools\\helper.exe", {"C:\\my tools\\helper.exe"}},
        {"  ", nullptr, {}},
    };
    // A line whose program is nullptr must give no result. Otherwise both the program and the
    // args, whose first item is the first word as typed, must match.
    for (const auto& c : lines) {
        SCOPED_TRACE(c.line);
        const auto start = resolve_command_line(*machine, c.line);
        ASSERT_EQ(start.has_value(), c.program != nullptr);
        if (!start) continue;
        EXPECT_EQ(start->program, win(c.program));
        EXPECT_EQ(start->args, c.args);
    }
    // Without C:\t.exe the first candidate fails, and the next one, up to the second blank, finds
    // C:\t d\r.exe.
    std::filesystem::remove(win("C:\\t.exe"));
    EXPECT_EQ(resolve_command_line(*machine, "C:\\t d\\r.exe a")->program, win("C:\\t d\\r.exe"));
}

// The helper writes to standard output and standard error in turn, so one shared pipe delivers the
// text in the order it was written.
TEST_F(Process, OutputAndErrorShareOnePipeInOrder) {
    const auto pieces = reads(R"(C:\tools\helper.exe out "one " err "two " out three)");
    EXPECT_EQ(joined(pieces), "one two three");
    EXPECT_EQ(pieces.back(), "");
}

// 600 bytes arrive as 256 + 256 + 88, then the empty end read. The slice from 250 crosses the
// first boundary, which shows the digits run on with nothing lost or doubled.
TEST_F(Process, ReadsAreAtMost256BytesAndEndWithAnEmptyRead) {
    const auto pieces = reads(R"(C:\tools\helper.exe bytes 600)");
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].size(), 256u);
    EXPECT_EQ(pieces[1].size(), 256u);
    EXPECT_EQ(pieces[2].size(), 88u);
    EXPECT_EQ(pieces[3], "");
    EXPECT_EQ(joined(pieces).substr(250, 12), "012345678901");
}

// args prints each argument in brackets, with quoting and escapes following the split rules. 中文
// arrives converted by base::to_ansi for code page 936, and ;&|$x arrives unchanged, so no shell
// reads the line. env prints the machine root as an absolute path.
TEST_F(Process, ProgramGetsArgumentsInTheCodePageAndTheMachine) {
    const std::string out = joined(reads(R"(C:\tools\helper.exe args "a b" c\"d "e f\\" 中文 ;&|$x)"));
    EXPECT_EQ(out, "[a b]\n[c\"d]\n[e f\\]\n[" + base::to_ansi("中文", 936) + "]\n[;&|$x]\n");
    EXPECT_EQ(joined(reads(R"(C:\tools\helper.exe env)")), std::filesystem::absolute(machine->root()).string() + "\n");
}

// A missing program, a file that is not a program, an empty quoted name and a folder each make all
// three start functions throw StartError, and run_captured never calls back.
TEST_F(Process, StartFailures) {
    std::ofstream(win("C:\\tools\\text.exe")) << "not a program\n";
    for (const char* line : {"nosuch.exe", "C:\\tools\\text.exe", "\"\" x", "C:\\tools"}) {
        bool read = false;
        EXPECT_THROW(run_captured(*machine, line, [&](std::string_view) { read = true; }), StartError) << line;
        EXPECT_FALSE(read) << line;
        EXPECT_THROW(start_detached(*machine, line), StartError) << line;
        EXPECT_THROW(run_and_wait(*machine, line), StartError) << line;
    }
}

// The first rule makes pipe creation throw a PipeError carrying the rule's number 24. Clearing it
// before adding the second rule lets the CreateProcess rule surface as a StartError.
TEST_F(Process, FaultRulesFailThePipeOrTheStart) {
    machine::add_fault_rule(machine->store(), {0, "process", "CreatePipe", "*helper*", 24, "too many files"});
    try {
        reads(R"(C:\tools\helper.exe out x)");
        ADD_FAILURE() << "no error";
    } catch (const PipeError& e) {
        EXPECT_EQ(e.number(), 24);
    }
    machine::clear_fault_rules(machine->store());
    machine::add_fault_rule(machine->store(), {0, "process", "CreateProcess", "*helper*", 5, "denied"});
    EXPECT_THROW(reads(R"(C:\tools\helper.exe out x)"), StartError);
    EXPECT_THROW(run_and_wait(*machine, R"(C:\tools\helper.exe)"), StartError);
}

TEST_F(Process, WaitGivesTheExitCode) {
    EXPECT_EQ(run_and_wait(*machine, R"(C:\tools\helper.exe exit 3)"), 3);
    EXPECT_EQ(run_and_wait(*machine, R"(C:\tools\helper.exe out ignored)"), 0);
}

// Polls for the mark for up to 500 × 10 ms. Afterwards waitpid(-1, WNOHANG) fails with ECHILD,
// which shows this process has no child at all.
TEST_F(Process, DetachedProgramRunsAndLeavesNoChildBehind) {
    const auto mark = dir / "mark";
    start_detached(*machine, "C:\\tools\\helper.exe touch \"" + mark.string() + "\"");
    for (int i = 0; i < 500 && !std::filesystem::exists(mark); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(mark));
    // The program was never our child: there is nothing of ours to reap.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// The helper prints its handle or none, and the handle must be all digits and above 1680.
TEST_F(Process, AProgramTheMachineStartedHasItsOwnHandle) {
    const std::string handle = joined(reads("C:\\tools\\helper.exe own-handle"));
    ASSERT_NE(handle, "none");
    ASSERT_EQ(handle.find_first_not_of("0123456789"), std::string::npos) << handle;
    EXPECT_GT(std::stoll(handle), 1680);  // after the system's processes
    EXPECT_FALSE(own_handle(*machine));  // this test was started by no machine
}

}  // namespace
}  // namespace vestra::platform::process
