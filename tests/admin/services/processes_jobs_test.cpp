/*
 * Exercises the process listing, process stopping and at.exe scheduling members on a temporary
 * machine. Results are read back through list_processes, list_jobs and the host's /proc, and
 * process ids are matched as text. The fixture polls for state because started programs and the
 * scheduler's at.exe finish on their own time. JobCommand checks that each caller value survives
 * command-line splitting as one argument.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "admin/services/job_command.h"
#include "platform/process/process.h"
#include "platform/process/process_table.h"
#include "platform/scheduler/jobs.h"
#include "platform/services/service_table.h"
#include "support/helper_program.h"
#include "support/temp_machine.h"

namespace vestra::admin::services {
namespace {

using base::Variant;
using testing::text_of;
namespace process = platform::process;
namespace scheduler = platform::scheduler;

class Processes : public testing::TempMachine {
protected:
    // Unlike the mail tests, arguments pass as given, with no frame values appended.
    std::string run(std::string_view member, std::vector<Variant> args) { return text_of(call(member, std::move(args))); }
    // Returns the first process whose image name matches exactly, or nothing.
    std::optional<process::ProcessRecord> listed(const std::string& name) {
        for (auto& p : process::list_processes(*machine))
            if (p.name == name) return p;
        return std::nullopt;
    }
    // Waits until no at.exe that the machine started runs any more.
    void await_scheduler() {
        // Polls up to 500 times at 10 ms, about five seconds, then fails the test if at.exe is
        // still listed.
        for (int i = 0; i < 500 && listed("at.exe"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(listed("at.exe"));
    }
    std::vector<std::string> commands() {
        std::vector<std::string> all;
        for (const auto& job : scheduler::list_jobs(*machine)) all.push_back(job.command);
        return all;
    }
};

// The host pid of a live program with this command line on this machine, 0
// when none runs.
int running_pid(const std::vector<std::string>& argv, const std::filesystem::path& machine_root) {
    const auto read_all = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string wanted_cmdline;
    // /proc cmdline ends each argument with a NUL, so the wanted text ends with one too.
    for (const std::string& arg : argv) wanted_cmdline += arg + '\0';
    // Requiring this machine's root in the environment keeps a helper with the same arguments
    // under another machine from matching.
    const std::string wanted_env = "VESTRA_MACHINE=" + std::filesystem::absolute(machine_root).string() + '\0';
    std::error_code ec;
    // ec stops a missing /proc from throwing. Entries that vanish or are not processes read as
    // empty and are skipped.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        if (read_all(entry.path() / "cmdline") != wanted_cmdline) continue;
        if (read_all(entry.path() / "environ").find(wanted_env) == std::string::npos) continue;
        const std::string stat = read_all(entry.path() / "stat");
        // The command name in stat may itself hold parentheses, so the last ')' is used. The state
        // letter follows it and a space, and Z counts as not running.
        const size_t close = stat.rfind(')');
        if (close != std::string::npos && stat.compare(close + 2, 1, "Z") != 0) return std::stoi(entry.path().filename());
    }
    return 0;
}

TEST_F(Processes, ListShowsTheSystemAndItsRunningServices) {
    const std::string list = run("listallprocess", {});
    // The list begins with a separator, then id,name,path,size entries; the first two have no
    // known path.
    EXPECT_EQ(list.find(";0,System Idle Process,未知进程路径,16KB;4,System,未知进程路径,236KB"), 0u);
    EXPECT_NE(list.find(";372,smss.exe,C:\\WINDOWS\\system32\\smss.exe,512KB;"), std::string::npos);
    EXPECT_EQ(list.find("spoolsv.exe"), std::string::npos);  // its service is stopped
    platform::services::start_service(*machine, "Spooler");
    EXPECT_NE(run("listallprocess", {}).find(";1036,spoolsv.exe,"), std::string::npos);
}

// The id is compared as a text, as the query does: another form of a process's
// number names no process, and nothing is ended.
TEST_F(Processes, StopProcessRefusesTheSystemAndEndsOnlyTheIdAsWritten) {
    const std::string before = run("listallprocess", {});
    const struct {
        Variant id;
        const char* result;
    } cases[] = {
        {Variant("0"), "-130152"},  {Variant("4"), "-130152"},     {Variant(int32_t{4}), "-130152"},
        {Variant(4.0), "-130152"},  {Variant("420"), "-130152"},  // csrss.exe cannot be ended
        {Variant("00"), "1"},       {Variant("0004"), "1"},        {Variant("01456"), "1"},
        {Variant(" 1456"), "1"},    {Variant("1456.0"), "1"},      {Variant("4.0"), "1"},
        {Variant(""), "1"},         {Variant("abc"), "1"},         {Variant("-1"), "1"},
        {Variant("+4"), "1"},       {Variant("1' OR '1'='1"), "1"}, {Variant("12345678901"), "1"},
        {Variant("99996"), "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(run("stopprocess", {c.id}), c.result) << base::to_text(c.id);
    // An unchanged list shows that none of the cases ended a process.
    EXPECT_EQ(run("listallprocess", {}), before);
    // Ending a service's process stops the service.
    EXPECT_EQ(run("stopprocess", {Variant(int32_t{1456})}), "1");
    // 1456 was w3wp.exe's id, so ending it stops the W3SVC service that owns it.
    EXPECT_FALSE(platform::services::find_service(*machine, "W3SVC")->running);
    EXPECT_FALSE(listed("w3wp.exe"));
}

TEST_F(Processes, StartedProgramsAreListedUntilTheyEndOrAreStopped) {
    testing::install_helper(*machine);
    const std::vector<std::string> sleeper = {"C:\\tools\\helper.exe", "sleep", "30"};
    process::start_detached(*machine, "C:\\tools\\helper.exe sleep 30");
    const auto started = listed("helper.exe");
    ASSERT_TRUE(started);
    EXPECT_EQ(started->executable_path, "C:\\tools\\helper.exe");
    EXPECT_GT(started->working_set, 0);
    // The program must really run on the host, found by its arguments and this machine's root, not
    // only in the listing.
    const int pid = running_pid(sleeper, machine->root());
    ASSERT_NE(pid, 0);

    // The id is a text: with a leading zero it names no process.
    EXPECT_EQ(run("stopprocess", {Variant("0" + std::to_string(started->handle))}), "1");
    EXPECT_TRUE(listed("helper.exe"));
    // Ending it removes it from the listing; the host process then has up to about five seconds to
    // go away.
    EXPECT_EQ(run("stopprocess", {Variant(std::to_string(started->handle))}), "1");
    EXPECT_FALSE(listed("helper.exe"));
    for (int i = 0; i < 500 && running_pid(sleeper, machine->root()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(running_pid(sleeper, machine->root()), 0);

    // One that ended by itself is gone from the list.
    process::run_and_wait(*machine, "C:\\tools\\helper.exe exit 0");
    process::start_detached(*machine, "C:\\tools\\helper.exe exit 0");
    // A program that exits by itself leaves the listing without anyone stopping it.
    for (int i = 0; i < 500 && listed("helper.exe"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(listed("helper.exe"));
}

TEST(JobCommand, EachCallerValueStaysOneArgument) {
    const std::string at = "C:\\WINDOWS\\System32\\at.exe";
    struct Case {
        std::string times, tactive, tevery, pathpro, line;
    };
    const Case cases[] = {
        {"03:00", "", "", "C:\\x.bat", at + " 03:00 /every:M,T,W,Th,F,S,Su \"C:\\x.bat\""},
        {"03:00", "1", "M,W", "C:\\x.bat", at + " 03:00 /interactive /every:M,W \"C:\\x.bat\""},
        {"3:00 /delete", "", "M T", "a\" & b\\", at + " \"3:00 /delete\" \"/every:M T\" \"a\\\" & b\\\\\""},
    };
    for (const Case& c : cases) {
        const std::string line = add_job_command(at, c.times, c.tactive, c.tevery, c.pathpro);
        EXPECT_EQ(line, c.line);
        const auto args = process::split_command_line(line);
        // at.exe, the time, /every and the path make four arguments; /interactive makes five.
        ASSERT_EQ(args.size(), c.tactive.empty() ? 4u : 5u) << line;
        EXPECT_EQ(args[1], c.times);
        EXPECT_EQ(args.back(), c.pathpro);
    }
    // An empty id leaves out the id, which asks at.exe to delete every job.
    EXPECT_EQ(delete_job_command(at, ""), at + " /delete /yes");
    EXPECT_EQ(delete_job_command(at, "7"), at + " 7 /delete /yes");
    // Even an id with a space and a quote is one argument after splitting.
    EXPECT_EQ(process::split_command_line(delete_job_command(at, "7 /x\"")).at(1), "7 /x\"");
}

TEST_F(Processes, TasksAndDelTasksGoThroughTheScheduler) {
    const std::string hostile = "C:\\dir with space\\\"x\" & del *";
    EXPECT_EQ(run("tasks", {Variant("03:00"), Variant(""), Variant(""), Variant("C:\\x.bat")}), "1");
    await_scheduler();
    EXPECT_EQ(run("tasks", {Variant("23:30"), Variant("1"), Variant("M,Su"), Variant(hostile)}), "1");
    await_scheduler();
    // "03:00 /delete" stays one time argument: the call returns "1", but the job list below shows
    // no job came of it.
    EXPECT_EQ(run("tasks", {Variant("03:00 /delete"), Variant(""), Variant(""), Variant("y")}), "1");
    await_scheduler();
    ASSERT_EQ(commands(), (std::vector<std::string>{"C:\\x.bat", hostile}));
    const auto jobs = scheduler::list_jobs(*machine);
    // An empty day list schedules the job on every day of the week.
    EXPECT_EQ(jobs[0].days, (std::vector<std::string>{"M", "T", "W", "Th", "F", "S", "Su"}));
    EXPECT_TRUE(jobs[1].interactive);
    EXPECT_EQ(jobs[1].minute_of_day, 23 * 60 + 30);

    // "1 2" reaches at.exe as one id, which names no job, so both jobs remain.
    EXPECT_EQ(run("deltasks", {Variant("1 2")}), "1");  // one argument, no such job
    await_scheduler();
    EXPECT_EQ(commands().size(), 2u);
    EXPECT_EQ(run("deltasks", {Variant(int32_t{1})}), "1");
    await_scheduler();
    EXPECT_EQ(commands(), std::vector<std::string>{hostile});
    EXPECT_EQ(run("deltasks", {Variant("")}), "1");  // every job
    await_scheduler();
    EXPECT_TRUE(commands().empty());

    // Without at.exe both members fail with the same code instead of returning "1".
    std::filesystem::remove(win("C:\\WINDOWS\\System32\\at.exe"));
    EXPECT_EQ(run("tasks", {Variant("03:00"), Variant(""), Variant(""), Variant("C:\\x.bat")}), "-226259");
    EXPECT_EQ(run("deltasks", {Variant("")}), "-226259");
}

}  // namespace
}  // namespace vestra::admin::services
