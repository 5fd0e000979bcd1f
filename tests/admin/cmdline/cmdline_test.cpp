/*
 * Drives CmdlineObject, which runs a command line on a temporary machine and hands back the
 * program's output, using a helper program installed into that machine. SetUp subscribes to the
 * object's events and records each ReceiveOutputs text, so tests can compare the pieces raised
 * during a run with the whole result returned. Members are reached through invoke, as methods or
 * property puts, or directly through execute and outputs. The last test registers the master
 * module and creates the class by name.
 */
#include "admin/cmdline/cmdline_object.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/codepage.h"
#include "platform/registry/class_registry.h"
#include "platform/machine/fault_rules.h"
#include "support/helper_program.h"
#include "support/temp_machine.h"

namespace vestra::admin::cmdline {
namespace {

// These answers replace the output: the first for an empty command, the second for a program that
// cannot be started.
constexpr const char* kEmptyCommand = "命令行不能为空请重写输入...";
constexpr const char* kStartFailed = "命令错误,请重试...";

class Cmdline : public testing::TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        testing::install_helper(*machine);
        runner = std::make_shared<CmdlineObject>(machine);
        // Every event must be ReceiveOutputs with one argument, and its text is appended to events
        // in arrival order.
        runner->events()->connect([this](std::string_view name, std::vector<base::Variant>& args) {
            EXPECT_EQ(name, "ReceiveOutputs");
            ASSERT_EQ(args.size(), 1u);
            events.push_back(base::to_text(args[0]));
        });
    }

    // Records a test failure naming the member when invoke reports an error, but still returns the
    // value so the caller's checks can run.
    base::Variant member(std::string_view name, std::vector<base::Variant> args = {},
                         com::MemberKind kind = com::MemberKind::method) {
        const auto result = runner->invoke(name, args, kind);
        EXPECT_TRUE(result.ok()) << name;
        return result.value;
    }

    std::shared_ptr<CmdlineObject> runner;
    std::vector<std::string> events;
};

TEST_F(Cmdline, NothingToRunRaisesNoEvent) {
    EXPECT_EQ(member("ExecuteCommand"), base::Variant(kEmptyCommand));
    EXPECT_EQ(member("ExecuteCommand", {base::Variant("")}), base::Variant(kEmptyCommand));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(member("Outputs"), base::Variant(""));
    EXPECT_EQ(member("CommandLine"), base::Variant(""));
}

// The helper writes 600 bytes, which arrive as 256 + 256 + 88 followed by an empty event that ends
// the run. The result is the three pieces joined.
TEST_F(Cmdline, SixHundredBytesComeInThreeEventsAndAnEmptyOne) {
    const base::Variant result = member("ExecuteCommand", {base::Variant(R"(C:\tools\helper.exe bytes 600)")});
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].size(), 256u);
    EXPECT_EQ(events[1].size(), 256u);
    EXPECT_EQ(events[2].size(), 88u);
    EXPECT_EQ(events[3], "");
    EXPECT_EQ(base::to_text(result), events[0] + events[1] + events[2]);
    EXPECT_EQ(member("Outputs"), result);
}

TEST_F(Cmdline, ChineseSplitAcrossReadsIsWholeInTheOutput) {
    // The helper writes 255 'a' bytes and then Chinese text, so the first multibyte character
    // straddles the end of the first read. Text written to stderr is appended after it.
    const std::string result = runner->execute(R"(C:\tools\helper.exe padded 255 中文输出 err 错误)");
    EXPECT_EQ(result, std::string(255, 'a') + "中文输出错误");
    EXPECT_EQ(runner->outputs(), result);
    ASSERT_GE(events.size(), 3u);
    // The first read ends in the middle of "中": its event has only the bytes of that read.
    EXPECT_EQ(events[0].substr(0, 255), std::string(255, 'a'));
    EXPECT_NE(events[0], std::string(255, 'a') + "中");
}

TEST_F(Cmdline, UnquotedProgramPathWithBlanksIsFoundAsWindowsFindsIt) {
    std::filesystem::create_directories(win("C:\\") / "my tools");
    // The new link points where the helper's own link points, so the same program runs from a
    // folder whose name has a blank.
    std::filesystem::create_symlink(std::filesystem::read_symlink(win("C:\\tools\\helper.exe")),
                                    win("C:\\my tools") / "helper.exe");
    EXPECT_EQ(runner->execute(R"(C:\my tools\helper.exe out found)"), "found");
}

TEST_F(Cmdline, CommandLineIsKeptAndRunAgain) {
    member("CommandLine", {base::Variant(R"(C:\tools\helper.exe out first)")}, com::MemberKind::property_put);
    EXPECT_EQ(member("ExecuteCommand"), base::Variant("first"));
    EXPECT_EQ(member("ExecuteCommand", {base::Variant(R"(C:\tools\helper.exe out second)")}), base::Variant("second"));
    EXPECT_EQ(member("CommandLine"), base::Variant(R"(C:\tools\helper.exe out second)"));
    // An empty argument falls back to the kept CommandLine and runs it again.
    EXPECT_EQ(member("ExecuteCommand", {base::Variant("")}), base::Variant("second"));
}

TEST_F(Cmdline, FailedStartKeepsThePreviousOutput) {
    EXPECT_EQ(runner->execute(R"(C:\tools\helper.exe out previous)"), "previous");
    events.clear();
    // An unstartable command still replaces CommandLine, but Outputs keeps the last good run's
    // text and no event is raised.
    EXPECT_EQ(member("ExecuteCommand", {base::Variant("nosuchprogram /x")}), base::Variant(kStartFailed));
    EXPECT_EQ(member("CommandLine"), base::Variant("nosuchprogram /x"));
    EXPECT_EQ(member("Outputs"), base::Variant("previous"));
    EXPECT_TRUE(events.empty());

    // Making CreatePipe fail with code 24 turns the answer into the pipe-failure text carrying
    // that code, and outputs is again left untouched.
    platform::machine::add_fault_rule(machine->store(), {0, "process", "CreatePipe", "*", 24, "too many files"});
    EXPECT_EQ(runner->execute(R"(C:\tools\helper.exe out next)"), "创建管道失败...错误提示24");
    EXPECT_EQ(runner->outputs(), "previous");
}

TEST_F(Cmdline, ProgramThatRunsButFailsGivesItsOutput) {
    // Text written to stderr before a non-zero exit is still returned as the output.
    EXPECT_EQ(runner->execute(R"(C:\tools\helper.exe err "bad things" exit 2)"), "bad things");
}

TEST_F(Cmdline, MasterModuleServesTheClass) {
    // The loaded module finds the temporary machine through VESTRA_MACHINE, which is unset again
    // at the end of the test.
    setenv("VESTRA_MACHINE", machine->root().c_str(), 1);
    ASSERT_EQ(platform::registry::call_module_export(VESTRA_COMPONENT_BUILD_DIR "/vestra_m.so", com::kRegisterServer), com::s_ok);
    auto object = platform::registry::create_object(machine, "vestra_m.cmdline");
    int raised = 0;
    object->events()->connect([&](std::string_view, std::vector<base::Variant>&) { ++raised; });
    std::vector<base::Variant> args{base::Variant("ping 127.0.0.1 -n 1 -w 10")};
    const auto result = object->invoke("ExecuteCommand", args);
    ASSERT_TRUE(result.ok());
    EXPECT_NE(base::to_text(result.value).find("Reply from 127.0.0.1: bytes=32 time"), std::string::npos);
    EXPECT_GE(raised, 2);
    // Registering the master module must not also create a vestra_c.cmdline class.
    EXPECT_FALSE(platform::registry::find_class(*machine, "vestra_c.cmdline"));
    unsetenv("VESTRA_MACHINE");
}

}  // namespace
}  // namespace vestra::admin::cmdline
