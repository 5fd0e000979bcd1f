// mysqlcreate, mysqldel, mysqlpass and mysqlspnum against a real MariaDB server.
#include <unistd.h>

#include <algorithm>
#include <tuple>

#include "admin/databases/mysql/server.h"
#include "admin/databases/quoting.h"
#include "admin/databases/mysql/statements.h"
#include "platform/machine/fault_rules.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/connection_text.h"
#include "platform/quota/directory_quotas.h"
#include "support/mariadb_server.h"
#include "support/temp_machine.h"

namespace vestra::admin::databases {
namespace {

using base::Variant;
using testing::MariadbServer;

// gtest takes ownership of the environment and sets up the one MariaDB server that every test in
// this file uses, before any test runs.
[[maybe_unused]] auto* const g_server = ::testing::AddGlobalTestEnvironment(new MariadbServer);

class MysqlDatabases : public testing::TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        // C:\mysql is create()'s default data folder; the quota tests need it to exist.
        std::filesystem::create_directories(win("C:\\") / "mysql");
    }

    // A name of this test process, so tests running at once never share one.
    static std::string unique(const std::string& stem) { return stem + std::to_string(getpid()); }

    // Each value passes through connection_value, so a password holding ";" or a quote stays one
    // value in the connection string. kQuoteAsWritten runs on every connection before the test
    // uses it.
    std::unique_ptr<platform::odbc::Connection> login(const std::string& user, const std::string& password) {
        using platform::odbc::connection_value;
        auto connection = platform::odbc::open(*machine, "DRIVER={MySQL ODBC 5.1 Driver};SERVER=127.0.0.1;PORT=" +
                                                             MariadbServer::port() + ";USER=" + *connection_value(user) +
                                                             ";PASSWORD=" + *connection_value(password) + ";OPTION=3;");
        // The tests' own literals hold backslashes too, whatever mode a test gives the server.
        connection->execute(mysql::kQuoteAsWritten);
        return connection;
    }
    // Any base::Error, whether from opening the connection or from its first statement, counts as
    // a refused login.
    bool can_log_in(const std::string& user, const std::string& password) {
        try {
            login(user, password);
            return true;
        } catch (const base::Error&) {
            return false;
        }
    }
    // Every admin call opens its own connection as the server's administrator, so no state is
    // carried from one query to the next.
    std::vector<std::string> admin_query(const std::string& sql) {
        return login(MariadbServer::admin_user, MariadbServer::admin_password)->first_column(sql);
    }
    void admin_execute(const std::string& sql) {
        login(MariadbServer::admin_user, MariadbServer::admin_password)->execute(sql);
    }
    // Hosts come back sorted; an empty result means no account of that name exists.
    std::vector<std::string> hosts_of(const std::string& user) {
        return admin_query("SELECT Host FROM mysql.user WHERE User = '" + user + "' ORDER BY Host");
    }
    // Logs in as the account itself, so the list shows only what that account's grants let it see,
    // sorted for comparison.
    std::vector<std::string> databases_of(const std::string& user, const std::string& password) {
        auto names = login(user, password)->first_column("SHOW DATABASES");
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<std::string> sorted(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    }
    // The database's folder in the data folder, as the server makes it.
    void data_folder(const std::string& db) { std::filesystem::create_directories(win("C:\\mysql") / db); }

    // The server arguments of the tests' server: loopback and its port.
    std::vector<Variant> server() {
        return {MariadbServer::admin_user, MariadbServer::admin_password, "127.0.0.1", MariadbServer::port()};
    }
    // Makes the database's folder first, as the server would, then calls mysqlcreate with user,
    // password, db, the four server arguments, lor, datapath and spnum (50 MB by default). The
    // result is "1" on success or a failure code.
    std::string create(const std::string& user, const std::string& password, const std::string& db,
                       const Variant& lor = Variant(), const std::string& datapath = "C:\\mysql",
                       const Variant& spnum = Variant("50")) {
        data_folder(db);
        std::vector<Variant> args{user, password, db};
        for (const Variant& v : server()) args.push_back(v);
        args.insert(args.end(), {lor, datapath, spnum});
        return testing::text_of(call("mysqlcreate", args));
    }
    // mysqldel takes user, db, the server arguments and lor; it takes no datapath.
    std::string drop(const std::string& user, const std::string& db, const Variant& lor = Variant()) {
        std::vector<Variant> args{user, db};
        for (const Variant& v : server()) args.push_back(v);
        args.push_back(lor);
        return testing::text_of(call("mysqldel", args));
    }
    std::string new_password(const std::string& user, const std::string& password) {
        std::vector<Variant> args{user, password};
        for (const Variant& v : server()) args.push_back(v);
        return testing::text_of(call("mysqlpass", args));
    }

    // The limit in MB of the quota on a folder; -1 when there is none.
    double quota_mb(std::string_view folder) {
        // The quota path is made relative to the machine root before the lookup. Its byte limit is
        // divided by 1048576, so a 52428800-byte quota reads as 50.
        const auto quota = platform::quota::find_directory_quota(
            *machine, win(folder).lexically_relative(machine->root()).generic_string());
        return quota ? static_cast<double>(quota->limit) / 1048576 : -1;
    }
};

TEST_F(MysqlDatabases, CreatedAccountLogsInAndSeesOnlyItsDatabase) {
    const std::string user = unique("cust"), db = unique("shop");
    const std::string password = "pa'ss\\w;rd";  // a quote, a backslash, a ";"
    // lor "2" makes the account's host "%", as the next check shows; the password's quote,
    // backslash and ";" must all arrive as written.
    ASSERT_EQ(create(user, password, db, "2"), "1");
    EXPECT_EQ(hosts_of(user), std::vector<std::string>{"%"});
    EXPECT_EQ(databases_of(user, password), sorted({db, "information_schema"}));
    // The password cut at the ";" must not log in.
    EXPECT_FALSE(can_log_in(user, "pa'ss\\w"));
    EXPECT_EQ(quota_mb("C:\\mysql\\" + db), 50);
}

TEST_F(MysqlDatabases, WildcardCharactersInTheNameGrantOneDatabase) {
    const std::string user = unique("wild"), db = "w_" + unique("x") + "%";
    // "_" and "%" in db are LIKE wildcards; lookalike matches db read as a pattern ("Z" for "_",
    // "other" for "%"). The account seeing only db shows the grant was made on the one exact name.
    const std::string lookalike = "wZ" + unique("x") + "other";  // matches db as a LIKE pattern
    admin_execute("CREATE DATABASE `" + lookalike + "`");
    ASSERT_EQ(create(user, "pw", db), "1");
    EXPECT_EQ(databases_of(user, "pw"), sorted({db, "information_schema"}));
}

TEST_F(MysqlDatabases, ExistingDatabaseGetsNoGrantNorQuota) {
    const std::string owner = unique("own"), intruder = unique("intr"), db = unique("taken");
    ASSERT_EQ(create(owner, "pw", db, Variant(), "C:\\mysql", "10"), "1");
    // The second create on the same database fails, so no account is made for the intruder and the
    // quota stays at 10 MB, not 999.
    EXPECT_EQ(create(intruder, "pw", db, Variant(), "C:\\mysql", "999"), "-175123");
    EXPECT_TRUE(hosts_of(intruder).empty());
    EXPECT_EQ(quota_mb("C:\\mysql\\" + db), 10);
}

TEST_F(MysqlDatabases, PasswordChangesOnEveryHostRowOfTheAccount) {
    const std::string user = unique("two"), db1 = unique("one"), db2 = unique("two");
    // lor "1" makes a localhost row and lor "2" a "%" row, so the account ends with two host rows
    // that one password change must both reach.
    ASSERT_EQ(create(user, "old", db1, "1"), "1");
    ASSERT_EQ(create(user, "old", db2, "2"), "1");
    ASSERT_EQ(hosts_of(user), (std::vector<std::string>{"%", "localhost"}));  // the server keeps hosts in lower case
    EXPECT_EQ(new_password(user, "n'e\\w"), "1");
    EXPECT_EQ(admin_query("SELECT COUNT(*) FROM mysql.user WHERE User = '" + user +
                          "' AND Password = PASSWORD('n''e\\\\w')"),
              std::vector<std::string>{"2"});
    EXPECT_TRUE(can_log_in(user, "n'e\\w"));
    EXPECT_FALSE(can_log_in(user, "old"));
    // A user with no rows has nothing to change, and this counts as success.
    EXPECT_EQ(new_password(unique("nobody"), "x"), "1");  // no row: nothing to change, nothing failed
}

TEST_F(MysqlDatabases, DropRemovesAccountAndDatabase) {
    const std::string user = unique("gone"), db = unique("gone");
    ASSERT_EQ(create(user, "pw", db, "2"), "1");
    EXPECT_EQ(drop(user, db, "2"), "1");
    EXPECT_TRUE(hosts_of(user).empty());
    EXPECT_TRUE(admin_query("SHOW DATABASES LIKE '" + db + "'").empty());
    // Both account and database are gone, so the second drop reports the failure code.
    EXPECT_EQ(drop(user, db, "2"), "-175123");  // nothing left to drop
}

// Each case is refused with the same failure code: reserved logins, system databases matched
// ignoring case ("MySQL"), a wrong admin password, a port holding ";", the panel's own admin, and
// the empty name. The checks after the loop prove that no password, account or database changed.
TEST_F(MysqlDatabases, RefusedNamesAndBadServerArgumentsChangeNothing) {
    const std::string user = unique("ref"), db = unique("ref");
    struct Case {
        std::string member;
        std::vector<Variant> args;
    };
    const std::string admin = MariadbServer::admin_user, port = MariadbServer::port();
    const Variant none;
    const std::vector<Case> cases{
        {"mysqlcreate", {"root", "x", db, admin, MariadbServer::admin_password, "127.0.0.1", port, none, "C:\\mysql", "5"}},
        {"mysqlcreate", {user, "x", "MySQL", admin, MariadbServer::admin_password, "127.0.0.1", port, none, "C:\\mysql", "5"}},
        {"mysqlcreate", {user, "x", "sys", admin, MariadbServer::admin_password, "127.0.0.1", port, none, "C:\\mysql", "5"}},
        {"mysqlcreate", {user, "x", db, admin, "wrong", "127.0.0.1", port, none, "C:\\mysql", "5"}},
        {"mysqlcreate", {user, "x", db, admin, MariadbServer::admin_password, "127.0.0.1", port + ";", none, "C:\\mysql", "5"}},
        {"mysqldel", {"root", "information_schema", admin, MariadbServer::admin_password, "127.0.0.1", port, none}},
        {"mysqldel", {admin, db, admin, MariadbServer::admin_password, "127.0.0.1", port, none}},
        {"mysqldel", {user, "mysql", admin, MariadbServer::admin_password, "127.0.0.1", port, none}},
        {"mysqlpass", {"root", "x", admin, MariadbServer::admin_password, "127.0.0.1", port}},
        {"mysqlpass", {admin, "x", admin, MariadbServer::admin_password, "127.0.0.1", port}},
        // The panel's own administrator would get the customer's password.
        {"mysqlcreate", {admin, "x", db, admin, MariadbServer::admin_password, "127.0.0.1", port, none, "C:\\mysql", "5"}},
        // An empty name is the anonymous account, which every name logs in as.
        {"mysqlcreate", {"", "x", db, admin, MariadbServer::admin_password, "127.0.0.1", port, none, "C:\\mysql", "5"}},
        {"mysqldel", {"", db, admin, MariadbServer::admin_password, "127.0.0.1", port, none}},
        {"mysqlpass", {"", "x", admin, MariadbServer::admin_password, "127.0.0.1", port}},
    };
    for (const Case& c : cases) {
        std::vector<Variant> args = c.args;
        EXPECT_EQ(testing::text_of(call(c.member, args)), "-175123") << c.member << " " << base::to_text(c.args[0])
                                                                      << " " << base::to_text(c.args[1]);
    }
    EXPECT_TRUE(can_log_in(MariadbServer::admin_user, MariadbServer::admin_password));
    EXPECT_FALSE(can_log_in(MariadbServer::admin_user, "x"));
    EXPECT_TRUE(can_log_in("root", ""));
    EXPECT_TRUE(hosts_of("").empty());
    EXPECT_TRUE(hosts_of(user).empty());
    EXPECT_TRUE(admin_query("SHOW DATABASES LIKE '" + db + "'").empty());
    EXPECT_EQ(admin_query("SHOW DATABASES LIKE 'mysql'"), std::vector<std::string>{"mysql"});
    // Only the exact name "root" is refused by mysqlcreate: MySQL names count case.
    EXPECT_EQ(create("Root", "pw", db), "1");
}

// Granted, reset or dropped, such an account would be the caller's or gone.
TEST_F(MysqlDatabases, AccountsWithMoreThanCustomerGrantsAreNotTakenOver) {
    // Each case is an existing account with one grant beyond a customer's; create, password change
    // and drop must all be refused and leave its host, its password and the database as they were.
    const std::string db = unique("takeover");
    admin_execute("CREATE ROLE IF NOT EXISTS vestra_reader");
    admin_execute("GRANT SELECT ON *.* TO vestra_reader");
    struct Case {
        std::string user, host, lor, grant;
    };
    const std::vector<Case> cases{
        {unique("glob"), "localhost", "", "GRANT PROCESS ON *.* TO %s"},
        {unique("opt"), "%", "2", "GRANT USAGE ON *.* TO %s WITH GRANT OPTION"},
        {unique("role"), "localhost", "1", "GRANT vestra_reader TO %s"},
        {unique("sysdb"), "localhost", "", "GRANT SELECT ON mysql.global_priv TO %s"},
    };
    for (const Case& c : cases) {
        const std::string account = "'" + c.user + "'@'" + c.host + "'";
        admin_execute("CREATE USER " + account + " IDENTIFIED BY 'orig'");
        std::string grant = c.grant;
        // The "%s" in the grant text is replaced by the quoted account.
        grant.replace(grant.find("%s"), 2, account);
        admin_execute(grant);
        EXPECT_EQ(create(c.user, "mine", db, Variant(c.lor)), "-175123") << c.grant;
        EXPECT_EQ(new_password(c.user, "mine"), "-175123") << c.grant;
        EXPECT_EQ(drop(c.user, db, Variant(c.lor)), "-175123") << c.grant;
        EXPECT_EQ(hosts_of(c.user), std::vector<std::string>{c.host}) << c.grant;
        EXPECT_TRUE(can_log_in(c.user, "orig")) << c.grant;
        EXPECT_FALSE(can_log_in(c.user, "mine")) << c.grant;
        EXPECT_TRUE(admin_query("SHOW DATABASES LIKE '" + db + "'").empty()) << c.grant;
    }
    // None of the refused creates may have set a quota.
    EXPECT_TRUE(platform::quota::list_directory_quotas(*machine).empty());
    // A customer account that already has a database of its own gets the next one.
    const std::string customer = unique("cust2");
    // An account whose only grant is on its own database counts as a customer and may get a second
    // database.
    ASSERT_EQ(create(customer, "pw", unique("first")), "1");
    EXPECT_EQ(create(customer, "pw", unique("second")), "1");
    EXPECT_EQ(databases_of(customer, "pw"), sorted({unique("first"), unique("second"), "information_schema"}));
}

// Each name finds, on the server, an account the operations may not touch.
TEST_F(MysqlDatabases, NamesThatFindAProtectedAccountAreRefused) {
    const std::string tag = std::to_string(getpid());
    const std::string pattern_all = "pall" + tag, pattern_one = "pone" + tag, wide = "wide" + tag;
    // pall is granted on the pattern `%` (every database), pone on `m_sql`, which matches mysql,
    // and wide holds ALL on *.*.
    for (const auto& [user, host, grant] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {pattern_all, "localhost", "GRANT ALL ON `%`.* TO "},
             {pattern_one, "localhost", "GRANT SELECT ON `m_sql`.* TO "},
             {wide, "%", "GRANT ALL ON *.* TO "}}) {
        const std::string account = "'" + user + "'@'" + host + "'";
        admin_execute("CREATE USER " + account + " IDENTIFIED BY 'orig'");
        admin_execute(grant + account);
    }
    const std::string db = unique("names");
    // The names mix the admin and root with a trailing space, a lone space, leading or trailing
    // blanks, a tab, a control byte and the three accounts made above; each must be refused with
    // both lor values.
    const std::vector<std::string> names{std::string(MariadbServer::admin_user) + " ", "root ", " ", "cust" + tag + " ",
                                         " cust" + tag, "cu\tst" + tag, "cu\x01" + tag, pattern_all, pattern_one, wide};
    for (const std::string& name : names) {
        for (const char* lor : {"1", "2"}) {
            EXPECT_EQ(create(name, "x", db, Variant(lor)), "-175123") << "[" << name << "] " << lor;
            EXPECT_EQ(drop(name, db, Variant(lor)), "-175123") << "[" << name << "] " << lor;
        }
        EXPECT_EQ(new_password(name, "x"), "-175123") << "[" << name << "]";
    }
    EXPECT_TRUE(can_log_in(MariadbServer::admin_user, MariadbServer::admin_password));
    EXPECT_TRUE(can_log_in("root", ""));
    EXPECT_TRUE(hosts_of("").empty());
    EXPECT_TRUE(hosts_of(" ").empty());
    // The three privileged accounts each keep their one host row and their original password.
    for (const std::string& user : {pattern_all, pattern_one, wide}) {
        EXPECT_TRUE(can_log_in(user, "orig")) << user;
        EXPECT_EQ(hosts_of(user).size(), 1u) << user;
    }
    EXPECT_TRUE(admin_query("SHOW DATABASES LIKE '" + db + "'").empty());
}

// holds_more_than_customer_grants reads lines in SHOW GRANTS form. A database-level name is a LIKE
// pattern, so an unescaped "_" or "%" that can match a server schema counts as more; table and
// routine grants name a schema exactly, and still count when it is a server schema in any case.
// PROXY, roles, WITH GRANT OPTION, privileges on *.* beyond USAGE and unparseable lines also
// count.
TEST(MysqlGrants, ServerSchemasReachedByAPatternOrARoutineAreMoreThanACustomers) {
    const std::string to = " TO `u`@`localhost`";
    struct Case {
        std::string line;
        bool more;
    };
    const std::vector<Case> cases{
        {"GRANT USAGE ON *.*" + to + " IDENTIFIED BY PASSWORD '*AB'", false},
        {"GRANT ALL PRIVILEGES ON `shop`.*" + to, false},
        {"GRANT ALL PRIVILEGES ON `m\\_sql`.*" + to, false},  // the escaped name is one database
        {"GRANT SELECT (`a`, ` ON `) ON `shop`.`t`" + to, false},
        {"GRANT SELECT ON `m_sql`.`user`" + to, false},  // a table grant's name is no pattern
        {"GRANT ALL PRIVILEGES ON `%`.*" + to, true},
        {"GRANT ALL PRIVILEGES ON `m_sql`.*" + to, true},
        {"GRANT ALL PRIVILEGES ON `MySQL`.*" + to, true},
        {"GRANT SELECT ON `s%`.*" + to, true},
        {"GRANT SELECT ON `%\\_schema`.*" + to, true},
        {"GRANT SELECT ON `information\\_schem_`.*" + to, true},
        {"GRANT EXECUTE ON PROCEDURE `sys`.`ps_setup`" + to, true},
        {"GRANT EXECUTE ON FUNCTION `MYSQL`.`f`" + to, true},
        {"GRANT SELECT ON `Performance_Schema`.`t`" + to, true},
        {"GRANT PROXY ON ''@'%'" + to, true},
        {"GRANT `role`" + to, true},
        {"GRANT USAGE ON *.*" + to + " WITH GRANT OPTION", true},
        {"GRANT SELECT ON *.*" + to, true},
        {"GRANT SELECT ON `unclosed.*" + to, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mysql::holds_more_than_customer_grants({c.line}), c.more) << c.line;
}

// With NO_BACKSLASH_ESCAPES on the server, names and passwords still arrive as given.
TEST_F(MysqlDatabases, BackslashesArriveAsGivenInEveryServerMode) {
    const std::string user = unique("b\\s"), db = unique("bsdb");
    // The current global mode is saved so it can be put back.
    const std::string before = admin_query("SELECT @@GLOBAL.sql_mode").at(0);
    admin_execute("SET GLOBAL sql_mode = CONCAT(@@GLOBAL.sql_mode, ',NO_BACKSLASH_ESCAPES')");
    const std::string created = create(user, "p\\w", db);
    const std::string changed = new_password(user, "n\\w");
    // The mode is restored before any check, so a failing expectation cannot leave
    // NO_BACKSLASH_ESCAPES set for later tests.
    admin_execute("SET GLOBAL sql_mode = " + mysql_literal(before));
    EXPECT_EQ(created, "1");
    EXPECT_EQ(changed, "1");
    // With no lor the account gets the host "localhost", found by the backslash-holding name
    // quoted through mysql_literal.
    EXPECT_EQ(admin_query("SELECT Host FROM mysql.user WHERE User = " + mysql_literal(user)),
              std::vector<std::string>{"localhost"});
    EXPECT_TRUE(can_log_in(user, "n\\w"));
}

TEST_F(MysqlDatabases, DatabaseNamesStayOneFolderInTheDataFolder) {
    const std::string user = unique("dots");
    std::filesystem::create_directories(win("C:\\sites") / "victim");
    // Parent references, either separator, a trailing dot or space, a drive colon, Windows device
    // names (also with an extension or a superscript digit) and CONOUT$ would not stay one plain
    // folder.
    const std::vector<std::string> names{"..", "..\\sites\\victim", "a\\b", "a/b", "shop.", "shop ", "a:b", ".",
                                         "NUL", "con", "COM1", "lpt1.txt", "Aux. ", "CONOUT$", "com\u00B9"};
    for (const std::string& name : names) {
        EXPECT_EQ(create(user, "pw", name), "-175123") << name;
        EXPECT_EQ(drop(user, name), "-175123") << name;
        std::vector<Variant> args{name, "99999", "C:\\mysql"};
        // mysqlspnum takes db, size and data folder, and reports its own failure code for these
        // names.
        EXPECT_EQ(testing::text_of(call("mysqlspnum", args)), "-150252") << name;
    }
    EXPECT_TRUE(hosts_of(user).empty());
    EXPECT_TRUE(platform::quota::list_directory_quotas(*machine).empty());
    EXPECT_TRUE(can_log_in(MariadbServer::admin_user, MariadbServer::admin_password));
}

// Where mysql.global_priv cannot be read (MySQL, MariaDB before 10.4, an
// administrator without the right), the account rows come from mysql.user.
TEST_F(MysqlDatabases, AccountRowsAreReadFromTheUserTableWhereGlobalPrivFails) {
    const std::string customer = unique("gpcust"), privileged = unique("gppriv");
    ASSERT_EQ(create(customer, "pw", unique("gp1")), "1");
    admin_execute("CREATE USER '" + privileged + "'@'localhost' IDENTIFIED BY 'orig'");
    admin_execute("GRANT PROCESS ON *.* TO '" + privileged + "'@'localhost'");
    // Makes every query that starts "SELECT Host FROM mysql.global_priv" fail with error 1142, so
    // the account rows must come from mysql.user; the privileged account must still be recognised
    // and refused.
    platform::machine::add_fault_rule(machine->store(),
                                      {0, "odbc", "Query", "SELECT Host FROM mysql.global_priv *", 1142, "denied"});
    EXPECT_EQ(create(customer, "pw", unique("gp2")), "1");
    EXPECT_EQ(create(privileged, "mine", unique("gp3")), "-175123");
    EXPECT_TRUE(can_log_in(privileged, "orig"));
}

TEST_F(MysqlDatabases, EveryHostRowIsTriedWhenOneFails) {
    const std::string user = unique("rows");
    ASSERT_EQ(create(user, "old", unique("rows1"), "1"), "1");
    ASSERT_EQ(create(user, "old", unique("rows2"), "2"), "1");
    // Each host row fails in turn, so one run has the failing row first.
    for (const std::string failing : {"%", "localhost"}) {
        const std::string other = failing == "%" ? "localhost" : "%";
        const auto rule = platform::machine::add_fault_rule(
            machine->store(), {0, "odbc", "Execute", "SET PASSWORD FOR '" + user + "'@'" + failing + "'*", 1, "refused"});
        EXPECT_EQ(new_password(user, "new" + failing), "-175123") << failing;
        // The rule is removed so that it cannot affect the next iteration or the checks after it.
        platform::machine::remove_fault_rule(machine->store(), rule);
        EXPECT_EQ(admin_query("SELECT COUNT(*) FROM mysql.user WHERE User = '" + user + "' AND Host = '" + other +
                              "' AND Password = PASSWORD('new" + failing + "')"),
                  std::vector<std::string>{"1"})
            << failing;
    }
}

TEST_F(MysqlDatabases, MissingDataFolderKeepsDatabaseAndGrantWithoutQuota) {
    const std::string user = unique("nofold"), db = unique("nofold");
    std::vector<Variant> args{user, "pw", db, MariadbServer::admin_user, MariadbServer::admin_password, "127.0.0.1",
                              MariadbServer::port(), "", "C:\\missing", "5"};
    // The database and grant are made before the quota step, so a missing data folder leaves both
    // in place, sets no quota and returns its own failure code.
    EXPECT_EQ(testing::text_of(call("mysqlcreate", args)), "-150202");
    EXPECT_EQ(databases_of(user, "pw"), sorted({db, "information_schema"}));
    EXPECT_TRUE(platform::quota::list_directory_quotas(*machine).empty());
}

TEST(MysqlServerArguments, EmptyServerAndPortMeanLocalhostAndItsPort3306) {
    const Waits waits{7, 9};
    // An empty server and port become localhost and 3306. The waits {7, 9} give CONN_TIMEOUT 7 and
    // 9 for both READ and WRITE, and the password keeps its spaces.
    const auto source = mysql::data_source("adm", " p w ", Variant(), Variant(), waits);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->settings, (std::vector<std::pair<std::string, std::string>>{{"SERVER", "localhost"},
                                                                                {"PORT", "3306"},
                                                                                {"OPTION", "3"},
                                                                                {"CONN_TIMEOUT", "7"},
                                                                                {"READ_TIMEOUT", "9"},
                                                                                {"WRITE_TIMEOUT", "9"}}));
    EXPECT_EQ(source->login, "adm");
    EXPECT_EQ(source->password, " p w ");
    // A server holding ";", a space or braces, or a port that is not a number, gives no data
    // source.
    for (const char* server : {"db;OPTION=0", "db host", "{db}"})
        EXPECT_FALSE(mysql::data_source("adm", "pw", server, "3306", waits)) << server;
    EXPECT_FALSE(mysql::data_source("adm", "pw", "db", "33o6", waits));
}

TEST_F(MysqlDatabases, LaterStepsRunPastAFailedOneAndTheFailureIsReported) {
    // Every statement starting with FLUSH fails; create reports the failure, yet the account
    // already logs in and the quota step after it still ran.
    platform::machine::add_fault_rule(machine->store(), {0, "odbc", "Execute", "FLUSH*", 1234, "flush refused"});
    const std::string user = unique("fault"), db = unique("fault");
    EXPECT_EQ(create(user, "pw", db), "-175123");
    EXPECT_TRUE(can_log_in(user, "pw"));
    EXPECT_EQ(quota_mb("C:\\mysql\\" + db), 50);  // the quota step still ran
}

TEST_F(MysqlDatabases, QuotaChangeNeedsTheDataFolderAndNoServer) {
    ASSERT_EQ(create(unique("q"), "pw", unique("q")), "1");
    std::vector<Variant> missing{unique("q"), "80", "C:\\missing"};
    // With the data folder missing the change fails and the 50 MB quota stays. mysqlspnum takes no
    // server arguments, so it works on the folder alone.
    EXPECT_EQ(testing::text_of(call("mysqlspnum", missing)), "-150252");
    EXPECT_EQ(quota_mb("C:\\mysql\\" + unique("q")), 50);
    std::vector<Variant> args{unique("q"), "80", "C:\\mysql"};
    EXPECT_EQ(testing::text_of(call("mysqlspnum", args)), "1");
    EXPECT_EQ(quota_mb("C:\\mysql\\" + unique("q")), 80);
}

}  // namespace
}  // namespace vestra::admin::databases
