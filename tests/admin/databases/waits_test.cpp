// Every database call ends within the machine's bounds: a server that accepts
// the connection and never answers, and a statement that waits for a lock.
#include <unistd.h>

#include <chrono>

#include "platform/odbc/connection.h"
#include "platform/odbc/connection_text.h"
#include "support/loopback_listener.h"
#include "support/mariadb_server.h"
#include "support/temp_machine.h"

namespace vestra::admin::databases {
namespace {

using base::Variant;
using std::chrono::steady_clock;
using testing::MariadbServer;

class DatabaseWaits : public testing::TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        for (const char* key : {"sqlserver_connect_seconds", "mysql_connect_seconds", "database_statement_seconds"})
            machine->set_setting(key, "2");
        std::filesystem::create_directories(win("C:\\") / "mysql");
    }
    // The call's result and how long it took.
    std::pair<std::string, steady_clock::duration> timed(const std::string& member, std::vector<Variant> args) {
        const auto start = steady_clock::now();
        std::string result = testing::text_of(call(member, args));
        return {result, steady_clock::now() - start};
    }
};

// Well under the defaults (60 s and 15 s to connect, 30 s a statement), well
// over the 2 s the tests set.
constexpr auto kBound = std::chrono::seconds(12);

TEST_F(DatabaseWaits, ServerThatNeverAnswersEndsEveryCall) {
    testing::LoopbackListener silent(testing::stay_silent);
    const std::string port = silent.port();
    struct Case {
        std::string member;
        std::vector<Variant> args;
        std::string result;
    };
    const std::vector<Case> cases{
        {"creatmssql", {"u", "p", "10", "D:\\data", "shop", "sa", "secret", "127.0.0.1", port, ""}, "-195023"},
        {"delmssql", {"u", "shop", "sa", "secret", "127.0.0.1", port, ""}, "-195023"},
        {"mysqlcreate", {"u", "p", "shop", "admin", "secret", "127.0.0.1", port, "", "C:\\mysql", "5"}, "-175123"},
        {"mysqlpass", {"u", "p", "admin", "secret", "127.0.0.1", port}, "-175123"},
    };
    for (const Case& c : cases) {
        const auto [result, took] = timed(c.member, c.args);
        EXPECT_EQ(result, c.result) << c.member;
        EXPECT_LT(took, kBound) << c.member;
    }
    EXPECT_EQ(silent.accepted(), static_cast<int>(cases.size()));
}

TEST_F(DatabaseWaits, StatementWaitingForALockEnds) {
    const std::string user = "lockw" + std::to_string(getpid()), db = "lockw" + std::to_string(getpid());
    using platform::odbc::connection_value;
    auto holder = platform::odbc::open(*machine, "DRIVER={MySQL ODBC 5.1 Driver};SERVER=127.0.0.1;PORT=" +
                                                     MariadbServer::port() + ";USER=" + MariadbServer::admin_user +
                                                     ";PASSWORD=" + *connection_value(MariadbServer::admin_password) +
                                                     ";");
    holder->execute("CREATE DATABASE `" + db + "`");
    holder->execute("CREATE TABLE `" + db + "`.t (a INT)");
    holder->execute("LOCK TABLES `" + db + "`.t WRITE");
    // The drop waits for the table lock, which this connection keeps.
    const auto [result, took] = timed("mysqldel", {user, db, MariadbServer::admin_user, MariadbServer::admin_password,
                                                   "127.0.0.1", MariadbServer::port(), ""});
    EXPECT_EQ(result, "-175123");
    EXPECT_LT(took, kBound);
    holder->execute("UNLOCK TABLES");
}

}  // namespace
}  // namespace vestra::admin::databases
