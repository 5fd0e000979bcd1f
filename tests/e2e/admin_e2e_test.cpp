// The server administration members forwarded from the master to a controlled
// server; vestra-machine on the controlled server shows what they changed.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/two_servers.h"

namespace vestra::testing {
namespace {

// Adds helpers that run vestra-machine on the controlled server, to read back what a forwarded
// member changed there.
class AdminEndToEnd : public TwoServers {
protected:
    void SetUp() override {
        TwoServers::SetUp();
        access_file("&" + access_digest("secret") + "&All_IP");
    }
    std::string master(const std::string& member, const std::vector<std::string>& own) {
        const Finished f = TwoServers::master(member, own);
        // A nonzero exit fails the test, but the output is still returned for the checks that
        // follow.
        EXPECT_EQ(f.status, 0) << f.err;
        return f.out;
    }
    Finished inspect(const std::vector<std::string>& args) {
        // The controlled server's environment makes vestra-machine read that server's machine, not
        // the master's.
        std::vector<std::string> argv = {std::string(VESTRA_BIN_DIR) + "/vestra-machine"};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_tool(argv, env("controlled"));
    }
    std::string shown(const std::vector<std::string>& args) { return inspect(args).out; }
};

TEST_F(AdminEndToEnd, EveryMemberAnswersAndTheControlledServerShowsIt) {
    EXPECT_EQ(master("adduser", {"alice", "Pw-1", "Users", "Alice", "note"}), "1\n");
    EXPECT_NE(shown({"user", "alice"}).find("groups       Users"), std::string::npos);
    EXPECT_EQ(master("edituserpassword", {"alice", "Pw-2"}), "1\n");
    EXPECT_EQ(master("edituserpassword", {"EasyMailSvc", "Pw-2"}), "0\n");
    EXPECT_EQ(master("stopsiteuser", {"", "alice", "1"}), "1\n");
    EXPECT_NE(shown({"user", "alice"}).find("66051"), std::string::npos);
    EXPECT_NE(master("listalluser", {}).find(";alice,Alice,note,1"), std::string::npos);
    EXPECT_EQ(master("listusergroup", {"alice"}), ";Users\n");
    EXPECT_NE(master("listallgroup", {}).find(";Administrators;Users;"), std::string::npos);
    EXPECT_EQ(master("deluser", {"alice"}), "1\n");
    EXPECT_EQ(master("deluser", {"Administrator"}), "0\n");
    // Status 1 from vestra-machine shows the user is gone.
    EXPECT_EQ(inspect({"user", "alice"}).status, 1);

    EXPECT_EQ(master("statewinserver", {"W3SVC", "0"}), "1\n");
    EXPECT_EQ(master("setstatemode", {"MySQL", "2"}), "1\n");
    const std::string services = shown({"services"});
    EXPECT_NE(services.find("W3SVC            Stopped  Auto"), std::string::npos) << services;
    EXPECT_NE(services.find("MySQL            Running  Manual"), std::string::npos) << services;
    EXPECT_NE(master("listwinserver", {}).find(";W3SVC,Provides Web connectivity"), std::string::npos);

    // A leading zero keeps 01244 from naming process 1244: the answer is still 1, yet
    // mysqld-nt.exe keeps running.
    EXPECT_EQ(master("stopprocess", {"01244"}), "1\n");  // names no process
    EXPECT_NE(shown({"processes"}).find("mysqld-nt.exe"), std::string::npos);
    EXPECT_EQ(master("stopprocess", {"1244"}), "1\n");  // mysqld-nt.exe
    EXPECT_EQ(shown({"processes"}).find("mysqld-nt.exe"), std::string::npos);
    // The first record is the idle process, with a fixed text in place of its path and its memory
    // in KB.
    EXPECT_EQ(master("listallprocess", {}).find(";0,System Idle Process,未知进程路径,16KB"), 0u);

    EXPECT_EQ(master("tasks", {"03:00", "", "", "C:\\backup.bat"}), "1\n");
    std::string jobs;
    // The job appears on the controlled server some time after tasks answers, so this polls up to
    // 500 times, 10 ms apart, for about five seconds.
    for (int i = 0; i < 500 && jobs.empty(); ++i) {
        jobs = shown({"jobs"});
        if (jobs.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(jobs, "1    03:00 every:M,T,W,Th,F,S,Su    C:\\backup.bat\n");
    // An empty argument removes every job, and the loop waits in the same way for the list to
    // empty.
    EXPECT_EQ(master("deltasks", {""}), "1\n");
    for (int i = 0; i < 500 && !jobs.empty(); ++i) {
        jobs = shown({"jobs"});
        if (!jobs.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(jobs, "");
}

}  // namespace
}  // namespace vestra::testing
