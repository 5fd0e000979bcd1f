/*
 * Runs the vestra-machine "fault" subcommand in a child process against a temporary machine and
 * checks what it prints and exits with. "points" must print one layer-tab-operation line for each
 * declared fault point. "add" matches layer and operation names without regard to case, stores
 * them as typed, and refuses any pair that is not declared.
 */
#include <gtest/gtest.h>

#include "support/child.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {

class FaultCommand : public TempMachine {
protected:
    Finished tool(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {VESTRA_BIN_DIR "/vestra-machine", "fault"};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_tool(argv, {"VESTRA_MACHINE=" + machine->root().string()});
    }
};

TEST_F(FaultCommand, PointsListsEveryLayersDeclaredCalls) {
    const Finished points = tool({"points"});
    ASSERT_EQ(points.status, 0) << points.err;
    for (const char* line : {"fs\tread\n", "metabase\tSetInfo\n", "winnt\tLogonUser\n", "process\tCreateProcess\n"})
        EXPECT_NE(points.out.find(line), std::string::npos) << line;
}

TEST_F(FaultCommand, AddsDeclaredPointsInAnyCaseAndRefusesOthers) {
    // The layer is upper-case and the operation lower-case, and both are accepted; the listing at
    // the end shows they are stored exactly as typed.
    EXPECT_EQ(tool({"add", "METABASE", "setinfo", "*"}).status, 0);
    // A "*" operation is accepted for the fs layer, here with a Windows path pattern as the
    // target.
    EXPECT_EQ(tool({"add", "fs", "*", "D:\\*"}).status, 0);
    const struct {
        const char* layer;
        const char* operation;
    } refused[] = {{"metabase", "SetInfos"}, {"metabse", "SetInfo"}, {"fs", "SetInfo"}, {"*", "read"}, {"", ""}};
    for (const auto& r : refused) {
        const Finished added = tool({"add", r.layer, r.operation, "*"});
        EXPECT_EQ(added.status, 1) << r.layer << "/" << r.operation;
        // Each refusal must mention "fault points" in its error text.
        EXPECT_NE(added.err.find("fault points"), std::string::npos) << added.err;
    }
    const Finished list = tool({"list"});
    // Only the two accepted rules are listed, numbered from 1 in the order they were added, each
    // with the same default code and message.
    EXPECT_EQ(list.out, "1\tMETABASE\tsetinfo\t*\t-2147467259\tinjected fault\n2\tfs\t*\tD:\\*\t-2147467259\tinjected fault\n");
}

}  // namespace
}  // namespace vestra::testing
