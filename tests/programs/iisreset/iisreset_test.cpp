/*
 * Runs iisreset.exe as a child process on a temporary machine and checks the restart records it
 * leaves in the metabase. Each run adds one record, with its kind and the machine clock's local
 * time. An unknown switch gets a usage error and adds nothing. A reset leaves the state of sites
 * and pools as it was. A store failure matched by a fault rule is reported on stderr with exit
 * status 1.
 */
#include <gtest/gtest.h>

#include "platform/machine/clock.h"
#include "platform/machine/fault_rules.h"
#include "platform/metabase/metabase.h"
#include "platform/metabase/restarts.h"
#include "support/child.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {

namespace metabase = platform::metabase;

class Iisreset : public TempMachine {
protected:
    // Starts the tool by its Windows path inside the machine and passes the machine root in
    // VESTRA_MACHINE, so the child opens the same store that the test then reads.
    Finished run(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {win("C:\\WINDOWS\\System32\\iisreset.exe").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_tool(argv, {"VESTRA_MACHINE=" + machine->root().string()});
    }
    // The kind of each recorded restart, in the order list_restarts returns them, so whole runs
    // can be compared as one vector.
    std::vector<std::string> kinds() {
        std::vector<std::string> all;
        for (const auto& r : metabase::list_restarts(*machine)) all.push_back(r.kind);
        return all;
    }
};

TEST_F(Iisreset, RecordsWhatItWasAskedFor) {
    // Pins the machine clock to a local moment so that the first record's "at" text can be
    // compared exactly.
    machine->set_setting("clock", std::to_string(platform::machine::moment_of_local({2024, 3, 5, 14, 30, 0}).value()));
    EXPECT_EQ(run({}).status, 0);
    EXPECT_EQ(metabase::list_restarts(*machine).at(0).at, "2024-03-05 14:30:00");
    EXPECT_EQ(run({"/REBOOT"}).status, 0);
    EXPECT_EQ(run({"/restart", "/noforce"}).status, 0);
    // No switch records "restart", the switch's case does not matter ("/REBOOT" gives "reboot"),
    // and "/noforce" alongside "/restart" still records one "restart".
    EXPECT_EQ(kinds(), (std::vector<std::string>{"restart", "reboot", "restart"}));
    const Finished bad = run({"/shutdown"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("usage"), std::string::npos);
    // The rejected "/shutdown" wrote nothing: the count is still the three from before.
    EXPECT_EQ(kinds().size(), 3u);
}

TEST_F(Iisreset, SitesAndPoolsKeepTheirState) {
    auto site = metabase::bind(*machine, "IIS://127.0.0.1/W3SVC").create("IIsWebServer", "3");
    site.set_info();
    site.stop();
    auto pool = metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/AppPools/DefaultAppPool");
    pool.stop();
    ASSERT_EQ(run({}).status, 0);
    // The site and the pool were stopped before the reset and both still read 4 afterwards.
    EXPECT_EQ(metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/3").get("ServerState").number(), 4);
    EXPECT_EQ(metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/AppPools/DefaultAppPool").get("AppPoolState").number(), 4);
}

TEST_F(Iisreset, AFailedRecordIsReported) {
    // Makes the metabase's Restart operation for "reboot" fail with -3 and "store refused". The
    // tool must exit 1, pass that text to stderr and record nothing.
    platform::machine::add_fault_rule(machine->store(), {0, "metabase", "Restart", "reboot", -3, "store refused"});
    const Finished out = run({"/reboot"});
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.err.find("store refused"), std::string::npos);
    EXPECT_TRUE(kinds().empty());
}

}  // namespace
}  // namespace vestra::testing
