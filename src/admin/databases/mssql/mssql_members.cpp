// creatmssql, hhmssql, setsqlspnum, delmssql, setmssqlpwd, delmssqllog, zipmssql,
// mssqlstate: one connection to the SQL Server that the caller names, every
// statement sent, one test at the end.
#include <memory>

#include "admin/databases/mssql/server.h"
#include "admin/databases/mssql/statements.h"
#include "admin/databases/names.h"
#include "base/number.h"
#include "frame/bodies.h"
#include "platform/fs/names.h"

namespace vestra::admin::databases::mssql {
namespace {

using base::Variant;
using frame::CallContext;

// This is the one code each operation below answers besides ok, whether an argument was refused
// before connecting or a step failed afterwards.
constexpr frame::ResultCode kFailed{-195023, "a step failed (opening the connection included; the steps after it still ran), or a name or file path was refused"};

// The longest login or password the server keeps whole (a sysname).
constexpr size_t kMaxLoginText = 128;

// The length is counted in UTF-16 units of the text form, so a 129-unit password is refused before
// anything is sent.
bool too_long(const Variant& value) { return utf16_length(base::to_text(value)) > kMaxLoginText; }

bool refused_database(const Variant& dbname) { return is_system_database(base::to_text(dbname)); }

// The database's files must lie directly in `path`, named as given, and the
// database's name must name no device there either.
bool refused_files(const Variant& dbname) {
    const std::string name = base::to_text(dbname);
    // The log file differs from the data file only in its suffix, so checking "<dbname>_Data.MDF"
    // as one folder entry covers both files.
    return refused_database(dbname) || platform::fs::is_device_name(name) || !is_one_folder_entry(name + "_Data.MDF");
}

// A customer's login: no administrator login as the server finds it, no blank
// at either end, no control character, and whole in the server.
bool refused_login(const Variant& ftpuser, const ServerArgs& server) {
    const std::string login = base::to_text(ftpuser);
    // Refused when the name matches "sa" or the connecting login, is not a plain account name, or
    // is longer than a sysname.
    return is_protected_login(login, server.sauser) || !is_plain_account_name(login) || too_long(ftpuser);
}

Variant run(CallContext& call, const ServerArgs& server, const std::vector<Step>& steps) {
    // Administrator credentials the server could not keep whole fail before any connection is
    // tried.
    if (utf16_length(server.sauser) > kMaxLoginText || utf16_length(server.sapassword) > kMaxLoginText)
        return base::code(kFailed);
    // Each attempt runs even after an earlier one has failed; pending() at the end tells whether
    // any of them failed.
    base::PendingError error;
    std::optional<std::string> text;
    error.attempt([&] { text = connection_text(call.machine(), server); });
    // A port that is not all digits, or a value that cannot be passed on, fails without
    // connecting.
    if (!text) return base::code(kFailed);
    // The connect and statement timeouts are read through database_waits under the
    // "sqlserver_connect_seconds" key.
    const Waits waits = database_waits(call.machine(), "sqlserver_connect_seconds");
    std::unique_ptr<platform::odbc::Connection> connection;
    error.attempt([&] {
        connection = platform::odbc::open(call.machine(), *text, waits.connect_seconds, waits.statement_seconds);
    });
    // When opening failed, the connection is null and that null pointer is what reaches
    // send_steps, with the open error already pending.
    send_steps(connection.get(), steps, error);
    // On failure the connection is not closed explicitly; the unique_ptr still owns it and drops
    // it when the function returns.
    if (error.pending()) return base::code(kFailed);
    // A failed close is recorded only after the check, so it cannot turn an ok result into
    // kFailed.
    error.attempt([&] { connection->close(); });
    return base::ok();
}

// These macros write the five trailing server parameters and their conversion once, so every
// operation ends with them in the same order; both are undefined after the last operation.
#define VESTRA_SERVER_PARAMS Variant &sauser, Variant &sapassword, Variant &sqlservername, Variant &port, Variant &sqlsname
#define VESTRA_SERVER server_args(sauser, sapassword, sqlservername, port, sqlsname)

Variant creatmssql(CallContext& call, Variant& ftpuser, Variant& password, Variant& spnum, Variant& path,
                   Variant& dbname, VESTRA_SERVER_PARAMS) {
    const ServerArgs server = VESTRA_SERVER;
    // Every check runs before any connection, so a refused database, login or password sends
    // nothing.
    if (refused_files(dbname) || refused_login(ftpuser, server) || too_long(password)) return base::code(kFailed);
    return run(call, server,
               creatmssql_steps(base::to_text(ftpuser), base::to_text(password), base::whole_number_of(spnum),
                                base::to_text(path), base::to_text(dbname)));
}

Variant hhmssql(CallContext& call, Variant& ftpuser, Variant& password, Variant& spnum, Variant& path,
                Variant& dbname, VESTRA_SERVER_PARAMS) {
    const ServerArgs server = VESTRA_SERVER;
    // Attaching adds the same login as creating, so it applies the same checks.
    if (refused_files(dbname) || refused_login(ftpuser, server) || too_long(password)) return base::code(kFailed);
    return run(call, server,
               hhmssql_steps(base::to_text(ftpuser), base::to_text(password), base::whole_number_of(spnum),
                             base::to_text(path), base::to_text(dbname)));
}

Variant setsqlspnum(CallContext& call, Variant& spnum, Variant& dbname, VESTRA_SERVER_PARAMS) {
    // No login takes part here, so only the database name is checked.
    if (refused_database(dbname)) return base::code(kFailed);
    // A cap that is no whole number comes back as nullopt, and both cap steps go out without SQL.
    return run(call, VESTRA_SERVER, setsqlspnum_steps(base::whole_number_of(spnum), base::to_text(dbname)));
}

Variant delmssql(CallContext& call, Variant& ftpuser, Variant& dbname, VESTRA_SERVER_PARAMS) {
    const ServerArgs server = VESTRA_SERVER;
    if (refused_database(dbname) || refused_login(ftpuser, server)) return base::code(kFailed);
    return run(call, server, delmssql_steps(base::to_text(ftpuser), base::to_text(dbname)));
}

Variant setmssqlpwd(CallContext& call, Variant& ftpuser, Variant& oldpassword, Variant& newpassword,
                    VESTRA_SERVER_PARAMS) {
    const ServerArgs server = VESTRA_SERVER;
    // Only the login and the two password lengths are checked; no database is named.
    if (refused_login(ftpuser, server) || too_long(oldpassword) || too_long(newpassword)) return base::code(kFailed);
    return run(call, server,
               setmssqlpwd_steps(base::to_text(ftpuser), base::to_text(oldpassword), base::to_text(newpassword)));
}

Variant delmssqllog(CallContext& call, Variant& dbname, VESTRA_SERVER_PARAMS) {
    if (refused_database(dbname)) return base::code(kFailed);
    return run(call, VESTRA_SERVER, delmssqllog_steps(base::to_text(dbname)));
}

Variant zipmssql(CallContext& call, Variant& dbname, VESTRA_SERVER_PARAMS) {
    if (refused_database(dbname)) return base::code(kFailed);
    return run(call, VESTRA_SERVER, zipmssql_steps(base::to_text(dbname)));
}

Variant mssqlstate(CallContext& call, Variant& dbname, Variant& stnum, VESTRA_SERVER_PARAMS) {
    if (refused_database(dbname)) return base::code(kFailed);
    // An stnum equal to 0 takes the database offline; any other value brings it online.
    return run(call, VESTRA_SERVER, mssqlstate_steps(base::to_text(dbname), base::equals_number(stnum, 0)));
}

#undef VESTRA_SERVER_PARAMS
#undef VESTRA_SERVER

}  // namespace

VESTRA_BODY(creatmssql);
VESTRA_BODY(hhmssql);
VESTRA_BODY(setsqlspnum);
VESTRA_BODY(delmssql);
VESTRA_BODY(setmssqlpwd);
VESTRA_BODY(delmssqllog);
VESTRA_BODY(zipmssql);
VESTRA_BODY(mssqlstate);
// Each of the eight operations names kFailed as its result code.
VESTRA_RESULTS(creatmssql, kFailed);
VESTRA_RESULTS(hhmssql, kFailed);
VESTRA_RESULTS(setsqlspnum, kFailed);
VESTRA_RESULTS(delmssql, kFailed);
VESTRA_RESULTS(setmssqlpwd, kFailed);
VESTRA_RESULTS(delmssqllog, kFailed);
VESTRA_RESULTS(zipmssql, kFailed);
VESTRA_RESULTS(mssqlstate, kFailed);

}  // namespace vestra::admin::databases::mssql
