/*
 * Runs vestra-machine complus on the test's machine to make an application, a component in it and
 * a role, then checks the listing that no arguments print and the exit statuses for an unknown
 * application and for a missing argument.
 */
#include <gtest/gtest.h>

#include "support/child.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {

class ComplusCommand : public TempMachine {
protected:
    Finished tool(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {VESTRA_BIN_DIR "/vestra-machine", "complus"};
        argv.insert(argv.end(), args.begin(), args.end());
        // VESTRA_MACHINE points the tool at this test's machine, not the host's.
        return run_tool(argv, {"VESTRA_MACHINE=" + machine->root().string()});
    }
};

TEST_F(ComplusCommand, MakesWhatTheInstallerMakesAndShowsIt) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"app", "{A1}", "vestra_c"},
                                                                  {"component", "{A1}", "{C1}", "vestra_c.host"},
                                                                  {"role", "{A1}", "VestraUsers"}}) {
        const Finished f = tool(args);
        EXPECT_EQ(f.status, 0) << args[0] << f.err;
    }
    const Finished shown = tool({});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out,
              "application  {A1}  vestra_c\n"
              "  component  {C1}  vestra_c.host\n"
              "  role       VestraUsers\n");
    EXPECT_EQ(tool({"role", "{none}", "X"}).status, 1);  // no such application
    // A role call without its name gives status 2, kept apart from the status 1 of an unknown
    // application.
    EXPECT_EQ(tool({"role", "{A1}"}).status, 2);
}

}  // namespace
}  // namespace vestra::testing
