// The SQL Server operations: their statements through a recording connection,
// the server and connection texts, and the real driver's failure path.
#include <chrono>

#include "admin/databases/mssql/server.h"
#include "admin/databases/mssql/statements.h"
#include "support/loopback_listener.h"
#include "support/temp_machine.h"

namespace vestra::admin::databases::mssql {
namespace {

using base::Variant;

// Records what is sent; a statement starting with `refuse` fails as the server
// would refuse it.
class RecordingConnection : public platform::odbc::Connection {
public:
    // The default prefix starts none of the statements these tests build, so a connection made
    // without an argument accepts every batch.
    explicit RecordingConnection(std::string refuse = "\x01") : refuse_(std::move(refuse)) {}
    // The batch is recorded before the prefix test, so a refused statement still shows in `sent`;
    // `rfind(refuse_, 0) == 0` matches only at the start, and a match throws an ODBC error with
    // state "42000" and native code 3701.
    void execute(std::string_view batch) override {
        sent.emplace_back(batch);
        if (batch.rfind(refuse_, 0) == 0) throw platform::odbc::Error("SQLExecDirect", "42000", 3701);
    }
    std::vector<std::string> first_column(std::string_view) override { return {}; }
    void close() override {}

    // Every batch in the order it was executed, including the refused ones.
    std::vector<std::string> sent;

private:
    std::string refuse_;
};

// Runs the steps on a fresh recording connection and returns what reached it; when `failed` is
// given it gets whether send_steps left the error pending. Example: delmssql steps with refuse
// "DROP DATABASE" return two batches and set failed to true.
std::vector<std::string> sent(const std::vector<Step>& steps, const std::string& refuse = "\x01",
                              bool* failed = nullptr) {
    RecordingConnection connection(refuse);
    base::PendingError error;
    send_steps(&connection, steps, error);
    if (failed) *failed = error.pending();
    return connection.sent;
}

// A name with "]" and texts with "'" show the quoting.
const std::string kDb = "sh]op", kUser = "o'neil", kPassword = "p'w", kPath = "D:\\data";

// Names go in brackets with "]" doubled and texts in N'...' with "'" doubled: kDb "sh]op" becomes
// [sh]]op] but stays N'sh]op' inside a text, and kUser "o'neil" becomes N'o''neil'.
TEST(MssqlStatements, EveryOperationSendsItsStatementsInOrder) {
    // One batch of four statements joined by "; ". USE switches into the new database before
    // sp_grantdbaccess and sp_addrolemember work on it.
    const std::string create_login =
        "EXEC sp_addlogin N'o''neil', N'p''w'; USE [sh]]op]; EXEC sp_grantdbaccess N'o''neil', N'o''neil'; "
        "EXEC sp_addrolemember N'db_owner', N'o''neil'";
    const std::string default_db = "EXEC sp_defaultdb @loginame = N'o''neil', @defdb = N'sh]op'";
    const std::string cap_data = "ALTER DATABASE [sh]]op] MODIFY FILE (NAME = [sh]]op_Data], MAXSIZE = 20MB)";
    const std::string cap_log = "ALTER DATABASE [sh]]op] MODIFY FILE (NAME = [sh]]op_Log], MAXSIZE = 20MB)";
    struct Case {
        const char* operation;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"creatmssql",
         creatmssql_steps(kUser, kPassword, 20, kPath, kDb),
         {"CREATE DATABASE [sh]]op] ON PRIMARY (NAME = [sh]]op_Data], FILENAME = N'D:\\data\\sh]op_Data.MDF', "
          "SIZE = 1MB, MAXSIZE = 20MB, FILEGROWTH = 10%) LOG ON (NAME = [sh]]op_Log], "
          "FILENAME = N'D:\\data\\sh]op_Log.LDF', SIZE = 1MB, MAXSIZE = 20MB, FILEGROWTH = 10%)",
          create_login, default_db}},
        {"hhmssql",
         hhmssql_steps(kUser, kPassword, 20, kPath, kDb),
         {"EXEC sp_attach_db @dbname = N'sh]op', @filename1 = N'D:\\data\\sh]op_Data.MDF', "
          "@filename2 = N'D:\\data\\sh]op_Log.LDF'",
          cap_data, cap_log, create_login, default_db}},
        {"setsqlspnum", setsqlspnum_steps(20, kDb), {cap_data, cap_log}},
        {"delmssql", delmssql_steps(kUser, kDb), {"DROP DATABASE [sh]]op]", "EXEC sp_droplogin N'o''neil'"}},
        {"setmssqlpwd", setmssqlpwd_steps(kUser, "o'ld", "n'ew"), {"EXEC sp_password N'o''ld', N'n''ew', N'o''neil'"}},
        {"delmssqllog", delmssqllog_steps(kDb), {"DUMP TRANSACTION [sh]]op] WITH NO_LOG"}},
        {"zipmssql", zipmssql_steps(kDb), {"DBCC SHRINKDATABASE ([sh]]op])"}},
        {"mssqlstate 0", mssqlstate_steps(kDb, true), {"ALTER DATABASE [sh]]op] SET OFFLINE"}},
        {"mssqlstate 1", mssqlstate_steps(kDb, false), {"ALTER DATABASE [sh]]op] SET ONLINE"}},
    };
    for (const Case& c : cases) {
        // Starts true so that EXPECT_FALSE proves sent() really wrote false, and not that the flag
        // kept its old value.
        bool failed = true;
        EXPECT_EQ(sent(c.steps, "\x01", &failed), c.expected) << c.operation;
        EXPECT_FALSE(failed) << c.operation;
    }
    // A trailing "\" on the folder doubles the separator.
    EXPECT_NE(creatmssql_steps(kUser, kPassword, 1, "D:\\data\\", "a")[0].sql->find("N'D:\\data\\\\a_Data.MDF'"),
              std::string::npos);
}

// A refused step marks the run as failed, but send_steps goes on to the next step; the sizes count
// the refused batch as well.
TEST(MssqlStatements, FailedStepsAreCountedAndTheRestStillSent) {
    bool failed = false;
    // The database drop fails (in use): the login drop is still sent.
    EXPECT_EQ(sent(delmssql_steps(kUser, kDb), "DROP DATABASE", &failed).size(), 2u);
    EXPECT_TRUE(failed);
    // A size cap that is no whole number: nothing sent, and a failure.
    EXPECT_TRUE(sent(setsqlspnum_steps(std::nullopt, kDb), "\x01", &failed).empty());
    EXPECT_TRUE(failed);
    // hhmssql without a whole cap still attaches and adds the login.
    EXPECT_EQ(sent(hhmssql_steps(kUser, kPassword, std::nullopt, kPath, kDb), "\x01", &failed).size(), 3u);
    EXPECT_TRUE(failed);
}

// When the database cannot be created or attached, only that one refused batch is sent and the
// login steps after it are skipped. Without a cap creatmssql sends nothing, because its CREATE
// DATABASE itself holds MAXSIZE.
TEST(MssqlStatements, NoLoginStepIntoADatabaseThatCouldNotBeMade) {
    bool failed = false;
    EXPECT_EQ(sent(creatmssql_steps(kUser, kPassword, 20, kPath, kDb), "CREATE DATABASE", &failed).size(), 1u);
    EXPECT_TRUE(failed);
    EXPECT_EQ(sent(hhmssql_steps(kUser, kPassword, 20, kPath, kDb), "EXEC sp_attach_db", &failed).size(), 1u);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(sent(creatmssql_steps(kUser, kPassword, std::nullopt, kPath, kDb), "\x01", &failed).empty());
    EXPECT_TRUE(failed);
}

TEST(MssqlStatements, ServerDatabasesAndAdministratorLoginsAreRefused) {
    // System names are matched ignoring case ("MODEL", "MsDb") and only as the whole name, so
    // "master2" and "" pass.
    for (const char* name : {"master", "MODEL", "MsDb", "tempdb"}) EXPECT_TRUE(is_system_database(name)) << name;
    for (const char* name : {"master2", "shop", ""}) EXPECT_FALSE(is_system_database(name)) << name;
    // is_protected_login(login, admin name): "sa" and the admin name match ignoring case and
    // trailing spaces on either side; a leading space, as in " sa", makes a different name.
    EXPECT_TRUE(is_protected_login("SA", "admin"));
    EXPECT_TRUE(is_protected_login("sa  ", "admin"));
    EXPECT_TRUE(is_protected_login("ADMIN ", "admin "));
    EXPECT_FALSE(is_protected_login(" sa", "admin"));
    EXPECT_TRUE(is_protected_login("Admin", "admin"));
    EXPECT_FALSE(is_protected_login("customer", "admin"));
}

class MssqlServer : public testing::TempMachine {};

// An empty host gives "." only when port and instance are empty too; otherwise the computer_name
// setting is used. The instance follows "\\" and the port follows ",". Example: "db.example",
// "1433", "INST" gives "db.example\\INST,1433".
TEST_F(MssqlServer, ServerTextFromTheThreeServerArguments) {
    machine->set_setting("computer_name", "WEB01");
    struct Case {
        ServerArgs server;
        std::string text;
    };
    const std::vector<Case> cases{
        {{"sa", "pw", "", "", ""}, "."},
        {{"sa", "pw", "", "1433", ""}, "WEB01,1433"},
        {{"sa", "pw", "", "", "SQLEXPRESS"}, "WEB01\\SQLEXPRESS"},
        {{"sa", "pw", "db.example", "1433", "INST"}, "db.example\\INST,1433"},
    };
    for (const Case& c : cases) EXPECT_EQ(server_text(*machine, c.server), c.text);
    EXPECT_EQ(connection_text(*machine, {"sa", "pw", "", "", ""}),
              "Driver={sql server};TDS_Version=7.4;ClientCharset=UTF-8;server=.;uid=sa;pwd=pw;");
    // A port that is not a whole number, "14a3", gives no connection text at all.
    EXPECT_EQ(connection_text(*machine, {"sa", "pw", "host", "14a3", ""}), std::nullopt);
}

TEST_F(MssqlServer, DatabaseFilesStayDirectlyInTheirFolderOrNothingIsConnected) {
    // The silent listener counts accepted connections; accepted() staying 0 proves every name was
    // refused before any connection was tried.
    testing::LoopbackListener server(testing::stay_silent);
    // Parent-folder climbs, either separator, a drive colon and a trailing backslash each put the
    // files somewhere other than directly in D:\data.
    for (const char* dbname : {"..\\..\\sites\\x", "..\\x", "a/b", "a:b", "x\\"}) {
        for (const char* member : {"creatmssql", "hhmssql"}) {
            // Argument order: login, password, cap in MB, folder, database, admin login, admin
            // password, host, port, instance.
            std::vector<Variant> args{"u", "p", "10", "D:\\data", dbname, "sa", "secret", "127.0.0.1", server.port(), ""};
            EXPECT_EQ(testing::text_of(call(member, args)), "-195023") << member << " " << dbname;
        }
    }
    EXPECT_EQ(server.accepted(), 0);
}

// Refused before anything is connected: administrator logins as the server
// finds them, names that are not plain, texts the server would cut, device names.
TEST_F(MssqlServer, ProtectedOrUnfitLoginsAndNamesAreNeverSent) {
    testing::LoopbackListener server(testing::stay_silent);
    // 129 characters, long enough to count as a text the server would cut.
    const std::string port = server.port(), long_text(129, 'a');
    struct Case {
        std::string member;
        std::vector<Variant> own;
    };
    const std::vector<Case> cases{
        {"creatmssql", {"sa", "p", "10", "D:\\data", "shop"}},
        {"creatmssql", {"SA ", "p", "10", "D:\\data", "shop"}},
        {"creatmssql", {"Admin", "p", "10", "D:\\data", "shop"}},
        {"hhmssql", {"sa", "p", "10", "D:\\data", "shop"}},
        {"hhmssql", {"admin ", "p", "10", "D:\\data", "shop"}},
        {"creatmssql", {" cust", "p", "10", "D:\\data", "shop"}},
        {"creatmssql", {"cust ", "p", "10", "D:\\data", "shop"}},
        {"creatmssql", {"cu\tst", "p", "10", "D:\\data", "shop"}},
        {"creatmssql", {long_text, "p", "10", "D:\\data", "shop"}},
        {"creatmssql", {"cust", long_text, "10", "D:\\data", "shop"}},
        {"creatmssql", {"cust", "p", "10", "D:\\data", "NUL"}},
        {"hhmssql", {"cust", "p", "10", "D:\\data", "lpt1.txt"}},
        {"delmssql", {"SA ", "shop"}},
        {"delmssql", {"cust\n", "shop"}},
        {"setmssqlpwd", {"sa ", "old", "new"}},
        {"setmssqlpwd", {"cust", "old", long_text}},
    };
    for (const Case& c : cases) {
        std::vector<Variant> args = c.own;
        // Every case gets the admin login "admin", so "Admin" and "admin " are refused as that
        // login, beside "sa".
        for (const char* value : {"admin", "secret", "127.0.0.1"}) args.emplace_back(value);
        args.insert(args.end(), {Variant(port), Variant("")});
        EXPECT_EQ(testing::text_of(call(c.member, args)), "-195023") << c.member << " " << base::to_text(c.own[0]);
    }
    std::vector<Variant> long_admin{"shop", long_text, "secret", "127.0.0.1", port, ""};
    // Operations that take only a database, such as zipmssql, still refuse an overlong
    // administrator login.
    EXPECT_EQ(testing::text_of(call("zipmssql", long_admin)), "-195023");
    EXPECT_EQ(server.accepted(), 0);
}

// Port 1 on loopback has no listener, so the real driver must report the failure, and must do so
// within 60 seconds.
TEST_F(MssqlServer, UnreachableServerFailsWithinTheTimeOut) {
    // A loopback port nothing listens on: the driver itself reports the failure.
    const auto start = std::chrono::steady_clock::now();
    std::vector<Variant> args{"u", "p", "10", "D:\\data", "shop", "sa", "secret", "127.0.0.1", "1", ""};
    EXPECT_EQ(testing::text_of(call("creatmssql", args)), "-195023");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

}  // namespace
}  // namespace vestra::admin::databases::mssql
