/*
 * Runs the at tool as a child process against a temporary machine and checks its output and exit
 * status. The tests cover adding jobs in its time, /every, /next and /interactive forms, the
 * listing table, refusal of arguments it cannot read, and deleting one job or all with
 * confirmation. Job state is checked through scheduler::list_jobs, so the tool and the library
 * share the machine's store.
 */
#include <gtest/gtest.h>

#include "platform/machine/fault_rules.h"
#include "platform/scheduler/jobs.h"
#include "support/child.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {

namespace scheduler = platform::scheduler;

class At : public TempMachine {
protected:
    Finished run(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {win("C:\\WINDOWS\\System32\\at.exe").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        // VESTRA_MACHINE passes the machine root to the child, so the tool works on this test's
        // machine.
        return run_tool(argv, {"VESTRA_MACHINE=" + machine->root().string()});
    }
    size_t job_count() { return scheduler::list_jobs(*machine).size(); }
};

TEST_F(At, AddsJobsInItsOwnFormsAndListsThem) {
    EXPECT_EQ(run({}).out, "There are no entries in the list.\r\n");
    const Finished added = run({"03:00", "/every:M,T,W,Th,F,S,Su", "C:\\job one.bat"});
    EXPECT_EQ(added.status, 0);
    EXPECT_EQ(added.out, "Added a new job with job ID = 1\r\n");
    EXPECT_EQ(run({"11:05pm", "/INTERACTIVE", "/next:1,su,31", "cmd", "/c", "x"}).status, 0);
    EXPECT_EQ(run({"12:00a", "y"}).status, 0);
    // Times are shown in 12-hour form, day lists keep their order, and IDs run from 1 in the order
    // the jobs were added.
    EXPECT_EQ(run({}).out,
              "Status ID   Day                     Time          Command Line\r\n" + std::string(79, '-') +
                  "\r\n"
                  "        1   Each M T W Th F S Su    3:00 AM       C:\\job one.bat\r\n"
                  "        2   Next 1 Su 31            11:05 PM      cmd /c x\r\n"
                  "        3   Today                   12:00 AM      y\r\n");
    const auto jobs = scheduler::list_jobs(*machine);
    EXPECT_TRUE(jobs[1].interactive);
    EXPECT_FALSE(jobs[1].every);
    // An ID alone shows only that job.
    EXPECT_NE(run({"2"}).out.find("cmd /c x"), std::string::npos);
}

TEST_F(At, RefusesWhatItCannotRead) {
    const std::vector<std::vector<std::string>> bad = {
        {"24:00", "x"},         {"12:60", "x"},         {"13:00pm", "x"},  {"3", "x"},
        {"03:00"},              {"03:00", "/every:"},   {"03:00", "/every:Mo", "x"},
        {"03:00", "/every:32", "x"}, {"03:00", "/bogus", "x"}, {"03:00 /delete", "x"}, {"1", "/delete", "/no"},
    };
    for (const auto& args : bad) {
        const Finished f = run(args);
        EXPECT_EQ(f.status, 1) << args[0];
        // Every refusal exits with status 1 and prints the usage text; "03:00 /delete" arrives as
        // one argument and is refused as well.
        EXPECT_NE(f.out.find("AT [id] [/DELETE [/YES]]"), std::string::npos) << args[0];
    }
    EXPECT_EQ(job_count(), 0u);
}

TEST_F(At, DeletesOneJobOrEvery) {
    for (int i = 0; i < 3; ++i) run({"03:00", "x" + std::to_string(i)});
    EXPECT_EQ(run({"2", "/delete"}).status, 0);
    const Finished missing = run({"2", "/delete"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "The AT job ID does not exist.\r\n");
    EXPECT_EQ(run({"4"}).status, 1);
    EXPECT_EQ(job_count(), 2u);
    // /delete without /yes gets no answer from input, so nothing is deleted and the status is
    // still 0.
    EXPECT_EQ(run({"/delete"}).status, 0);  // no answer: nothing goes
    EXPECT_EQ(job_count(), 2u);
    EXPECT_EQ(run({"/delete", "/yes"}).status, 0);
    EXPECT_EQ(job_count(), 0u);
    // Once every job is gone, numbering starts again at 1.
    EXPECT_EQ(run({"03:00", "again"}).out, "Added a new job with job ID = 1\r\n");

    platform::machine::add_fault_rule(machine->store(), {0, "at", "delete", "*", 1234, "refused"});
    const Finished refused = run({"/delete", "/yes"});
    EXPECT_EQ(refused.status, 1);
    // The rule's message is printed after "Error: ", and the job stays.
    EXPECT_EQ(refused.out, "Error: refused\r\n");
    EXPECT_EQ(job_count(), 1u);
}

}  // namespace
}  // namespace vestra::testing
