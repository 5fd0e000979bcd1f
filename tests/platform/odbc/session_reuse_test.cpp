// The session helper a connection leaves after a clean close serves the next
// connection of the process, never one after a failure, a crash or the
// process's end; and each connection reads its own data source.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/odbc/connection.h"
#include "support/loopback_listener.h"
#include "support/mariadb_server.h"
#include "support/session_helpers.h"
#include "support/temp_machine.h"

namespace vestra::platform::odbc {
namespace {

using testing::MariadbServer;

[[maybe_unused]] auto* const g_server = ::testing::AddGlobalTestEnvironment(new MariadbServer);

class SessionReuse : public testing::TempMachine {
protected:
    static DataSource source(const std::string& port) {
        return {"MySQL ODBC 5.1 Driver",
                {{"SERVER", "127.0.0.1"}, {"PORT", port}},
                MariadbServer::admin_user,
                MariadbServer::admin_password};
    }
    static std::vector<int> own_helpers() {
        return testing::session_helpers([](int parent) { return parent == getpid(); });
    }
    // Whether process `pid`, a child of this one, ended (a zombie until reaped) within a while.
    static bool ended(int pid) {
        for (int i = 0; i < 1000; ++i) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            std::getline(stat, line);
            const size_t end = line.rfind(')');
            if (end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'Z') return true;
            usleep(1000);
        }
        return false;
    }
    // A connection that answers, closed cleanly; the helper it leaves.
    int open_and_close() {
        auto connection = open(*machine, source(MariadbServer::port()), 5, 5);
        EXPECT_EQ(connection->first_column("SELECT 1"), std::vector<std::string>{"1"});
        const std::vector<int> serving = own_helpers();
        connection->close();
        EXPECT_EQ(serving.size(), 1u);
        return serving.empty() ? -1 : serving[0];
    }
};

TEST_F(SessionReuse, CleanCloseKeepsTheHelperAndTheNextConnectionReadsItsOwnSettings) {
    const int kept = open_and_close();
    EXPECT_EQ(own_helpers(), std::vector<int>{kept});
    {
        auto again = open(*machine, source(MariadbServer::port()), 5, 5);
        EXPECT_EQ(own_helpers(), std::vector<int>{kept});
        again->close();
    }
    // Another port, from the same helper: the driver manager keeps what it read
    // of a data source for a while, and the settings of the last one must not
    // be what this one gets.
    testing::LoopbackListener other([](int fd) { testing::hang_up(fd); });
    EXPECT_THROW(open(*machine, source(other.port()), 5, 5), Error);
    EXPECT_TRUE(other.wait_accepted(1));
}

TEST_F(SessionReuse, HelperOfAFailedRequestEndsWithItsConnection) {
    open_and_close();
    auto connection = open(*machine, source(MariadbServer::port()), 5, 5);
    EXPECT_THROW(connection->execute("SELEC 1"), Error);
    connection->close();
    connection.reset();
    EXPECT_TRUE(own_helpers().empty());
}

TEST_F(SessionReuse, KeptHelperThatDiedIsReplaced) {
    const int kept = open_and_close();
    ASSERT_GT(kept, 0);
    ASSERT_EQ(kill(kept, SIGKILL), 0);
    ASSERT_TRUE(ended(kept));
    auto connection = open(*machine, source(MariadbServer::port()), 5, 5);
    EXPECT_EQ(connection->first_column("SELECT 2"), std::vector<std::string>{"2"});
    const std::vector<int> serving = own_helpers();
    ASSERT_EQ(serving.size(), 1u);
    EXPECT_NE(serving[0], kept);
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(kept)));  // reaped, no zombie
}

TEST_F(SessionReuse, KeptHelperEndsWithItsProcessAndAForkedCopyLeavesItsParentsAlone) {
    const int parents = open_and_close();
    ASSERT_GT(parents, 0);
    // A copy of this process that connects, closes cleanly and exits as
    // programs do; its helper's id comes back on a pipe. No store connection
    // crosses the fork.
    const std::filesystem::path root = machine->root();
    host.reset();
    machine.reset();
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        machine = platform::machine::Machine::open(root);
        const int kept = open_and_close();
        [[maybe_unused]] const ssize_t n = write(report[1], &kept, sizeof kept);
        machine.reset();
        std::exit(kept > 0 ? 0 : 1);
    }
    close(report[1]);
    int kept = -1;
    const bool reported = read(report[0], &kept, sizeof kept) == sizeof kept;
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(reported);
    EXPECT_NE(kept, parents);
    // Ended and reaped before its process ended: neither running nor a zombie
    // left to whoever adopts orphans.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(kept)));
    // This process's own helper lived on and serves it still.
    machine = platform::machine::Machine::open(root);
    host = make_host();
    EXPECT_EQ(own_helpers(), std::vector<int>{parents});
    EXPECT_EQ(open_and_close(), parents);
}

}  // namespace
}  // namespace vestra::platform::odbc
