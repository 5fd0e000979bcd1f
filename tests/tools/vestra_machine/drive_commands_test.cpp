/*
 * Runs the vestra-machine binary's "drive" subcommand as a child process against a temporary
 * machine, which the child finds through the VESTRA_MACHINE variable. One test adds a drive,
 * changes a geometry and checks the tab-separated listing. The other test feeds counts that are
 * not plain decimal numbers and checks that no stored geometry changes.
 */
#include <gtest/gtest.h>

#include "support/child.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {

class DriveCommand : public TempMachine {
protected:
    Finished tool(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {VESTRA_BIN_DIR "/vestra-machine", "drive"};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_tool(argv, {"VESTRA_MACHINE=" + machine->root().string()});
    }
};

TEST_F(DriveCommand, SetsAndListsGeometries) {
    // The drive is added as lower-case "e" but listed below as "E:", so letters are shown
    // upper-case.
    ASSERT_EQ(tool({"add", "e", "4096", "2"}).status, 0);
    ASSERT_EQ(tool({"geometry", "C", "512", "16"}).status, 0);
    const Finished list = tool({"list"});
    ASSERT_EQ(list.status, 0) << list.err;
    // Position 0 means the C: line opens the listing, ahead of the E: line found further down.
    EXPECT_EQ(list.out.find("C:\t512\t16\t"), 0u) << list.out;
    EXPECT_NE(list.out.find("\nE:\t4096\t2\t"), std::string::npos) << list.out;
}

TEST_F(DriveCommand, GeometriesThatAreNoCountsChangeNothing) {
    const struct {
        const char* bytes;
        const char* sectors;
    } cases[] = {{"-1", "8"}, {"512x", "8"}, {"512", ""}, {"0x200", "8"}, {"4294967296", "1"}, {" 512", "8"}};
    for (const auto& c : cases) {
        // Each case must give status 2 for both commands: a sign, trailing text, an empty count,
        // hex, a value one past 32 bits (4294967296) and a leading space.
        EXPECT_EQ(tool({"geometry", "c", c.bytes, c.sectors}).status, 2) << c.bytes << " " << c.sectors;
        EXPECT_EQ(tool({"add", "f", c.bytes, c.sectors}).status, 2) << c.bytes << " " << c.sectors;
    }
    // This refusal gives status 1 rather than 2: each count parses, but 65536 times 65536 bytes is
    // too large a cluster.
    EXPECT_EQ(tool({"geometry", "c", "65536", "65536"}).status, 1);  // a cluster past 2 GiB
    // After all those refusals c still holds {512, 8} and f was never created.
    EXPECT_EQ(machine->drive_geometry('c'), (platform::machine::DriveGeometry{512, 8}));
    EXPECT_FALSE(machine->drive_geometry('f'));
}

}  // namespace
}  // namespace vestra::testing
