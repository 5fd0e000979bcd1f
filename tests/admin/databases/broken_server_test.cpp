// A MySQL server that cuts or trickles its answer, and a driver that crashes:
// the call fails within its bound and the caller (this process, or the page)
// lives on.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "support/breaking_proxy.h"
#include "support/mariadb_server.h"
#include "support/session_helpers.h"
#include "support/temp_machine.h"
#include "support/two_servers.h"

namespace vestra::admin::databases {
namespace {

using base::Variant;
using std::chrono::steady_clock;
using testing::BreakingProxy;
using testing::MariadbServer;

// This value is used for both the connect and the statement time-out, and with it kBound comes to
// 2 + 1 + 3 = 6 seconds.
constexpr int kWaitSeconds = 2;
// A request's bound: its time-out, the deadline's margin, and room for a busy machine.
constexpr auto kBound = std::chrono::seconds(kWaitSeconds + 1 + 3);

class BrokenServer : public testing::TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        for (const char* key : {"mysql_connect_seconds", "database_statement_seconds"})
            machine->set_setting(key, std::to_string(kWaitSeconds));
        // mysqlcreate is given C:\mysql as an argument, so that folder must exist on the machine.
        std::filesystem::create_directories(win("C:\\") / "mysql");
    }
    std::pair<std::string, steady_clock::duration> timed_create(const std::string& user, const std::string& db,
                                                                const std::string& port) {
        // The arguments are the customer user, its password, the database, the server's admin
        // login and password, the host and the port, followed by "1", the C:\mysql folder and "5".
        std::vector<Variant> args{user, "pw", db, MariadbServer::admin_user, MariadbServer::admin_password,
                                  "127.0.0.1", port, "1", "C:\\mysql", "5"};
        const auto start = steady_clock::now();
        // The timing covers the whole call, including any wait on a broken server.
        std::string result = testing::text_of(call("mysqlcreate", args));
        return {result, steady_clock::now() - start};
    }
};

TEST_F(BrokenServer, AnswerCutOrTrickledEndsTheCallWithinItsBound) {
    // A customer with a database already, so its grants are read too.
    const std::string user = "cut" + std::to_string(getpid());
    // This first create goes straight to the server and must succeed, so every later call meets an
    // existing customer.
    ASSERT_EQ(timed_create(user, user, MariadbServer::port()).first, "1");
    // Cut points inside each answer (an OK answer to GRANT is 11 bytes long).
    std::vector<BreakingProxy::Break> breaks;
    for (const char* trigger : {"SELECT Host", "SHOW GRANTS"})
        for (const size_t cut : {0, 20, 60}) breaks.push_back({trigger, cut});
    // A nullopt cut means the answer is trickled rather than cut.
    for (const char* trigger : {"SELECT Host", "SHOW GRANTS", "GRANT ALL"}) breaks.push_back({trigger, std::nullopt});
    breaks.push_back({"GRANT ALL", 5});
    int n = 0;
    for (const BreakingProxy::Break& how : breaks) {
        const std::string label = how.trigger + (how.cut_after ? " cut at " + std::to_string(*how.cut_after) : " trickled");
        BreakingProxy proxy(MariadbServer::port(), how);
        // Each break uses a new database name, so no failure comes from reusing an existing
        // database.
        const auto [result, took] = timed_create(user, user + "_" + std::to_string(++n), proxy.port());
        EXPECT_EQ(result, "-175123") << label;
        EXPECT_LT(took, kBound) << label;
    }
}

TEST_F(BrokenServer, CrashedDriverCostsOnlyItsCall) {
    const std::string user = "crash" + std::to_string(getpid());
    // The proxy trickles the SELECT Host answer, which holds the driver mid-call long enough to
    // find the helper and kill it.
    BreakingProxy proxy(MariadbServer::port(), {"SELECT Host", std::nullopt, std::chrono::milliseconds(1000)});
    auto pending = std::async(std::launch::async, [&] { return timed_create(user, user, proxy.port()); });
    ASSERT_TRUE(proxy.started_breaking(std::chrono::seconds(10)));
    // The predicate keeps helpers whose parent is this process, and there must be exactly one of
    // them.
    const auto helpers = testing::session_helpers([](int parent) { return parent == getpid(); });
    ASSERT_EQ(helpers.size(), 1u);
    // SIGSEGV imitates a driver crash inside the helper, after which the call must fail while this
    // process keeps running.
    kill(helpers[0], SIGSEGV);
    const auto [result, took] = pending.get();
    EXPECT_EQ(result, "-175123");
    EXPECT_LT(took, std::chrono::seconds(kWaitSeconds));  // at once, not at the deadline
    // The next call works.
    std::vector<Variant> drop{user, user, MariadbServer::admin_user, MariadbServer::admin_password, "127.0.0.1",
                              MariadbServer::port(), "1"};
    EXPECT_EQ(testing::text_of(call("mysqldel", drop)), "-175123");  // nothing was made to drop
}

class BrokenServerForwarded : public testing::TwoServers {};

TEST_F(BrokenServerForwarded, PageAnswersAfterACrashedDriver) {
    access_file("&" + access_digest("secret") + "&All_IP");
    std::filesystem::create_directories(dir / "controlled" / "machine" / "drives" / "c" / "mysql");
    // The controlled server's statement time-out is shortened through the vestra-machine tool.
    ASSERT_EQ(testing::run_tool({VESTRA_BIN_DIR "/vestra-machine", "set", "database_statement_seconds", "2"},
                                env("controlled")).status, 0);
    BreakingProxy proxy(MariadbServer::port(), {"SELECT Host", std::nullopt, std::chrono::milliseconds(1000)});
    const std::string user = "fwdcrash" + std::to_string(getpid());
    auto pending = std::async(std::launch::async, [&] {
        return master("mysqlcreate", {user, "pw", user, MariadbServer::admin_user, MariadbServer::admin_password,
                                      "127.0.0.1", proxy.port(), "1", "C:\\mysql", "5"});
    });
    ASSERT_TRUE(proxy.started_breaking(std::chrono::seconds(20)));
    // Here the helper is not this process's child, so it is found by the controlled machine's
    // entry in its environment.
    const std::string machine_entry = env("controlled")[0];
    const auto helpers = testing::session_helpers(
        [&](int parent) { return testing::environment_holds(parent, machine_entry); });
    ASSERT_EQ(helpers.size(), 1u);
    kill(helpers[0], SIGSEGV);
    // The crash ends the forwarded call with the error line, and testconn afterwards still answers
    // 1, which shows the page kept running.
    EXPECT_EQ(pending.get().out, "-175123\n");
    EXPECT_EQ(master("testconn", {}).out, "1\n");
}

}  // namespace
}  // namespace vestra::admin::databases
