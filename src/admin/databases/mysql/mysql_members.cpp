// mysqlcreate, mysqldel, mysqlpass, mysqlspnum: a customer's MySQL database and
// account over one connection with the caller's administrator account, and the
// directory quota on the database's data folder.
#include <memory>

#include "admin/databases/mysql/server.h"
#include "admin/databases/mysql/statements.h"
#include "platform/fs/files.h"
#include "frame/bodies.h"

namespace vestra::admin::databases::mysql {
namespace {

using base::Variant;
using frame::CallContext;
using platform::odbc::Connection;

constexpr frame::ResultCode kFailed{-175123, "a step failed, or the account is root or the database a system one"};
constexpr frame::ResultCode kCreateNoDataFolder{-150202, "the MySQL data folder datapath is missing (no quota set)"};
constexpr frame::ResultCode kQuotaNoDataFolder{-150252, "the MySQL data folder datapath is missing"};

// The server refuses the account-table update: a view over another table
// (MariaDB 10.4 on) or no password column (MySQL 5.7 on).
constexpr int kViewInvalid = 1356;
constexpr int kUnknownColumn = 1054;

bool is_system_database(const Variant& dbname) {
    return is_one_of_any_case(base::to_text(dbname), {"mysql", "information_schema", "performance_schema", "sys"});
}

// "root" and the panel's own administrator account: never dropped or reset.
bool is_protected_account(const std::string& ftpuser, const Variant& mysqluser) {
    return ftpuser == "root" || ftpuser == base::to_text(mysqluser);
}

std::unique_ptr<Connection> open(CallContext& call, const std::string& text, base::PendingError& error) {
    std::unique_ptr<Connection> connection;
    error.attempt([&] { connection = platform::odbc::open(call.machine(), text); });
    return connection;
}

// The nested quota call on the database's data folder; its result and its
// errors do not reach the caller.
void set_quota(CallContext& call, std::string_view operation, const std::string& folder, const Variant& spnum) {
    std::vector<Variant> args{Variant(folder), spnum, Variant(std::string())};
    base::PendingError ignored;
    ignored.attempt([&] { call.nested(operation, args); });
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
    if (user == "root" || is_system_database(dbname)) return base::code(kFailed);
    const auto text = connection_text(mysqluser, mysqlpassword, sqlservername, port);
    if (!text) return base::code(kFailed);
    base::PendingError error;
    auto connection = open(call, *text, error);
    const std::string name = base::to_text(dbname);
    const bool created = send_steps(
        connection.get(), mysqlcreate_steps(user, account_host(lor), base::to_text(password), name), error);
    const std::string folder = base::to_text(datapath);
    bool folder_there = false;
    error.attempt([&] { folder_there = platform::fs::folder_exists(call.machine(), folder); });
    if (!folder_there) return base::code(kCreateNoDataFolder);
    if (created) set_quota(call, "addquota", folder + "\\" + name, spnum);
    return finish(connection, error);
}

Variant mysqldel(CallContext& call, Variant& ftpuser, Variant& dbname, Variant& mysqluser, Variant& mysqlpassword,
                 Variant& sqlservername, Variant& port, Variant& lor) {
    const std::string user = base::to_text(ftpuser);
    if (is_protected_account(user, mysqluser) || is_system_database(dbname)) return base::code(kFailed);
    const auto text = connection_text(mysqluser, mysqlpassword, sqlservername, port);
    if (!text) return base::code(kFailed);
    base::PendingError error;
    auto connection = open(call, *text, error);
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
    const auto text = connection_text(mysqluser, mysqlpassword, sqlservername, port);
    if (!text) return base::code(kFailed);
    const std::string password = base::to_text(newpassword);
    base::PendingError error;
    auto connection = open(call, *text, error);
    error.attempt([&] {
        if (!connection) throw base::Error(kFailed, "no connection");
        try {
            connection->execute(password_update(user, password));
        } catch (const platform::odbc::Error& e) {
            if (!refuses_update(e)) throw;
            for (const std::string& host : connection->first_column(account_hosts_query(user)))
                connection->execute(set_password(user, host, password));
        }
    });
    send_steps(connection.get(), {{kFlushPrivileges}}, error);
    return finish(connection, error);
}

Variant mysqlspnum(CallContext& call, Variant& dbname, Variant& spnum, Variant& datapath) {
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
