// mysqlcreate, mysqldel, mysqlpass, mysqlspnum: a customer's MySQL database and
// account over one connection with the caller's administrator account, and the
// directory quota on the database's data folder.
#include <algorithm>
#include <memory>
#include <optional>

#include "admin/databases/mysql/server.h"
#include "admin/databases/mysql/statements.h"
#include "admin/databases/names.h"
#include "platform/fs/files.h"
#include "frame/bodies.h"

namespace vestra::admin::databases::mysql {
namespace {

using base::Variant;
using frame::CallContext;
using platform::odbc::Connection;

constexpr frame::ResultCode kFailed{-175123, "a step failed, or the account or database is one the operation may not touch"};
constexpr frame::ResultCode kCreateNoDataFolder{-150202, "the MySQL data folder datapath is missing (no quota set)"};
constexpr frame::ResultCode kQuotaNoDataFolder{-150252, "the MySQL data folder datapath is missing, or dbname is no single folder name"};

// The server refuses the account-table update: a view over another table
// (MariaDB 10.4 on) or no password column (MySQL 5.7 on).
constexpr int kViewInvalid = 1356;
constexpr int kUnknownColumn = 1054;

bool is_system_database(const Variant& dbname) {
    return is_one_of_any_case(base::to_text(dbname), {"mysql", "information_schema", "performance_schema", "sys"});
}

// "root", the panel's own administrator account and the anonymous account (an
// empty name), as the server finds them: never created, dropped or reset. A
// name with a blank at either end or a control character is refused too.
bool is_protected_account(const std::string& ftpuser, const Variant& mysqluser) {
    return ftpuser.empty() || !is_plain_account_name(ftpuser) || same_mysql_user(ftpuser, "root") ||
           same_mysql_user(ftpuser, base::to_text(mysqluser));
}

// A database name that the server may not hold or whose folder would not be
// the one directly in the data folder.
bool is_refused_database(const Variant& dbname) {
    return is_system_database(dbname) || !is_one_folder_entry(base::to_text(dbname));
}

// Whether the account exists at `host` with more than a customer's grants;
// true as well when that cannot be told. Such an account is never granted,
// reset or dropped: the caller would take over or remove what it may do.
bool is_privileged_account(Connection& connection, const std::string& ftpuser, const std::string& host) {
    try {
        return holds_more_than_customer_grants(connection.first_column(grants_query(ftpuser, host)));
    } catch (const platform::odbc::Error& e) {
        return e.native() != kNoSuchGrant;
    } catch (const base::Error&) {
        return true;
    }
}

// The host rows of an account name: from mysql.global_priv, or from mysql.user
// where that cannot be read (MySQL, MariaDB before 10.4).
std::vector<std::string> account_hosts(Connection& connection, const std::string& ftpuser) {
    try {
        return connection.first_column(account_hosts_query(ftpuser, "global_priv"));
    } catch (const base::Error&) {
        return connection.first_column(account_hosts_query(ftpuser, "user"));
    }
}

// Whether any host row of the name is such an account: an account of the name
// at another host is the one the server may pick for a login.
bool has_privileged_row(Connection& connection, const std::string& ftpuser) {
    std::vector<std::string> hosts;
    try {
        hosts = account_hosts(connection, ftpuser);
    } catch (const base::Error&) {
        return true;
    }
    return std::any_of(hosts.begin(), hosts.end(),
                       [&](const std::string& host) { return is_privileged_account(connection, ftpuser, host); });
}

// The administrator's connection to the server the arguments name: nullopt when
// they name none (nothing is connected), a null connection with the error
// pending when it cannot be had.
std::optional<std::unique_ptr<Connection>> connect(CallContext& call, const Variant& mysqluser,
                                                   const Variant& mysqlpassword, const Variant& sqlservername,
                                                   const Variant& port, base::PendingError& error) {
    const Waits waits = database_waits(call.machine(), "mysql_connect_seconds");
    const auto source = data_source(mysqluser, mysqlpassword, sqlservername, port, waits);
    if (!source) return std::nullopt;
    std::unique_ptr<Connection> connection;
    error.attempt([&] {
        auto opened = platform::odbc::open(call.machine(), *source, waits.connect_seconds, waits.statement_seconds);
        opened->execute(kQuoteAsWritten);
        connection = std::move(opened);
    });
    return connection;
}

// The nested quota call on the database's data folder; its result and its
// errors do not reach the caller.
void set_quota(CallContext& call, std::string_view operation, const std::string& folder, const Variant& spnum) {
    std::vector<Variant> args{Variant(folder), spnum, Variant(std::string())};
    base::PendingError ignored;
    ignored.attempt([&] { call.nested(operation, args); });
}

// Closes the connection as releasing an open one does: what the close reports
// changes no result.
void release(std::unique_ptr<Connection>& connection) {
    base::PendingError ignored;
    if (connection) ignored.attempt([&] { connection->close(); });
    connection.reset();
}

Variant finish(std::unique_ptr<Connection>& connection, base::PendingError& error) {
    if (error.pending()) return base::code(kFailed);
    error.attempt([&] { connection->close(); });
    return base::ok();
}

Variant mysqlcreate(CallContext& call, Variant& ftpuser, Variant& password, Variant& dbname, Variant& mysqluser,
                    Variant& mysqlpassword, Variant& sqlservername, Variant& port, Variant& lor, Variant& datapath,
                    Variant& spnum) {
    const std::string user = base::to_text(ftpuser);
    if (is_protected_account(user, mysqluser) || is_refused_database(dbname)) return base::code(kFailed);
    base::PendingError error;
    auto connected = connect(call, mysqluser, mysqlpassword, sqlservername, port, error);
    if (!connected) return base::code(kFailed);
    auto& connection = *connected;
    if (connection && has_privileged_row(*connection, user)) return base::code(kFailed);
    const std::string host = account_host(lor);
    const std::string name = base::to_text(dbname);
    const bool created =
        send_steps(connection.get(), mysqlcreate_steps(user, host, base::to_text(password), name), error);
    const std::string folder = base::to_text(datapath);
    bool folder_there = false;
    error.attempt([&] { folder_there = platform::fs::folder_exists(call.machine(), folder); });
    if (!folder_there) {
        release(connection);
        return base::code(kCreateNoDataFolder);
    }
    if (created) set_quota(call, "addquota", folder + "\\" + name, spnum);
    return finish(connection, error);
}

Variant mysqldel(CallContext& call, Variant& ftpuser, Variant& dbname, Variant& mysqluser, Variant& mysqlpassword,
                 Variant& sqlservername, Variant& port, Variant& lor) {
    const std::string user = base::to_text(ftpuser);
    if (is_protected_account(user, mysqluser) || is_refused_database(dbname)) return base::code(kFailed);
    base::PendingError error;
    auto connected = connect(call, mysqluser, mysqlpassword, sqlservername, port, error);
    if (!connected) return base::code(kFailed);
    auto& connection = *connected;
    if (connection && has_privileged_row(*connection, user)) return base::code(kFailed);
    send_steps(connection.get(), mysqldel_steps(user, account_host(lor), base::to_text(dbname)), error);
    return finish(connection, error);
}

bool refuses_update(const platform::odbc::Error& e) {
    return e.native() == kViewInvalid || e.native() == kUnknownColumn;
}

Variant mysqlpass(CallContext& call, Variant& ftpuser, Variant& newpassword, Variant& mysqluser,
                  Variant& mysqlpassword, Variant& sqlservername, Variant& port) {
    const std::string user = base::to_text(ftpuser);
    if (is_protected_account(user, mysqluser)) return base::code(kFailed);
    const std::string password = base::to_text(newpassword);
    base::PendingError error;
    auto connected = connect(call, mysqluser, mysqlpassword, sqlservername, port, error);
    if (!connected) return base::code(kFailed);
    auto& connection = *connected;
    if (connection && has_privileged_row(*connection, user)) return base::code(kFailed);
    // Where the account table cannot be updated, each host row is an attempt of
    // its own: one that fails does not keep the others unchanged.
    std::vector<std::string> hosts;
    error.attempt([&] {
        if (!connection) throw base::Error(kFailed, "no connection");
        try {
            connection->execute(password_update(user, password));
        } catch (const platform::odbc::Error& e) {
            if (!refuses_update(e)) throw;
            hosts = account_hosts(*connection, user);
        }
    });
    for (const std::string& host : hosts)
        error.attempt([&] { connection->execute(set_password(user, host, password)); });
    send_steps(connection.get(), {{kFlushPrivileges}}, error);
    return finish(connection, error);
}

Variant mysqlspnum(CallContext& call, Variant& dbname, Variant& spnum, Variant& datapath) {
    if (!is_one_folder_entry(base::to_text(dbname))) return base::code(kQuotaNoDataFolder);
    const std::string folder = base::to_text(datapath);
    bool folder_there = false;
    base::PendingError error;
    error.attempt([&] { folder_there = platform::fs::folder_exists(call.machine(), folder); });
    if (!folder_there) return base::code(kQuotaNoDataFolder);
    set_quota(call, "editquota", folder + "\\" + base::to_text(dbname), spnum);
    return base::ok();
}

}  // namespace

VESTRA_BODY(mysqlcreate);
VESTRA_BODY(mysqldel);
VESTRA_BODY(mysqlpass);
VESTRA_BODY(mysqlspnum);
VESTRA_RESULTS(mysqlcreate, kFailed, kCreateNoDataFolder);
VESTRA_RESULTS(mysqldel, kFailed);
VESTRA_RESULTS(mysqlpass, kFailed);
// The nested editquota may answer its own code too.
VESTRA_RESULTS(mysqlspnum, kQuotaNoDataFolder);

}  // namespace vestra::admin::databases::mysql
