#include "platform/odbc/connection.h"

#include <stdlib.h>

#include <mutex>
#include <optional>

#include "platform/odbc/connection_text.h"
#include "platform/odbc/data_sources.h"
#include "platform/odbc/driver_manager.h"
#include "platform/odbc/driver_registry.h"

namespace vestra::platform::odbc {

using ::vestra::platform::machine::fault_point;

Error::Error(std::string_view call, std::string sqlstate, int native)
    : base::Error(base::errors::unspecified,
                  "ODBC " + std::string(call) + " failed (SQLSTATE " + (sqlstate.empty() ? "none" : sqlstate) +
                      ", native error " + std::to_string(native) + ")"),
      sqlstate_(std::move(sqlstate)),
      native_(native) {}

namespace {

const detail::DriverManager& odbc() { return detail::driver_manager(); }

bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

SQLPOINTER seconds(int value) { return reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(value > 0 ? value : 1)); }

// The first diagnostic record of a handle that is no warning (class 01), as an
// error of `call`.
Error error_of(std::string_view call, SQLSMALLINT type, SQLHANDLE handle) {
    std::optional<Error> first;
    for (SQLSMALLINT record = 1; handle != SQL_NULL_HANDLE; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[SQL_MAX_MESSAGE_LENGTH];
        SQLSMALLINT length = 0;
        if (!succeeded(odbc().SQLGetDiagRec(type, handle, record, state, &native, message, sizeof message, &length))) break;
        Error error(call, reinterpret_cast<const char*>(state), native);
        if (error.sqlstate().rfind("01", 0) != 0) return error;
        if (!first) first = error;
    }
    return first.value_or(Error(call, "", 0));
}

// One environment for the process, made when the first connection opens, after
// pointing unixODBC at the project's driver registrations and the process's own
// data sources.
SQLHENV environment() {
    static std::once_flag once;
    static SQLHENV env = SQL_NULL_HENV;
    std::call_once(once, [] {
        setenv("ODBCSYSINI", driver_registry_folder().c_str(), 1);
        setenv("ODBCINI", detail::data_source_file().c_str(), 1);
        if (!succeeded(odbc().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return;
        odbc().SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    });
    if (env == SQL_NULL_HENV) throw Error("SQLAllocHandle", "", 0);
    return env;
}

class Statement {
public:
    Statement(SQLHDBC dbc, int timeout_seconds) {
        if (!succeeded(odbc().SQLAllocHandle(SQL_HANDLE_STMT, dbc, &handle_))) throw error_of("SQLAllocHandle", SQL_HANDLE_DBC, dbc);
        odbc().SQLSetStmtAttr(handle_, SQL_ATTR_QUERY_TIMEOUT, seconds(timeout_seconds), 0);
    }
    ~Statement() { odbc().SQLFreeHandle(SQL_HANDLE_STMT, handle_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Runs the text; raises the first error of any of its results, after all of
    // them were read.
    void run(std::string_view text, bool keep_first_result) {
        std::string sql(text);
        SQLRETURN rc = odbc().SQLExecDirect(handle_, reinterpret_cast<SQLCHAR*>(sql.data()), static_cast<SQLINTEGER>(sql.size()));
        if (!succeeded(rc) && rc != SQL_NO_DATA) first_error_ = error_of("SQLExecDirect", SQL_HANDLE_STMT, handle_);
        if (keep_first_result) return;
        drain();
    }

    std::vector<std::string> first_column() {
        std::vector<std::string> rows;
        if (!first_error_) {
            SQLRETURN rc;
            while (succeeded(rc = odbc().SQLFetch(handle_))) {
                char buffer[512];
                SQLLEN length = 0;
                std::string value;
                SQLRETURN got;
                while (succeeded(got = odbc().SQLGetData(handle_, 1, SQL_C_CHAR, buffer, sizeof buffer, &length))) {
                    if (length == SQL_NULL_DATA) break;
                    const size_t size = (length == SQL_NO_TOTAL || length >= static_cast<SQLLEN>(sizeof buffer))
                                            ? sizeof buffer - 1
                                            : static_cast<size_t>(length);
                    value.append(buffer, size);
                    if (got == SQL_SUCCESS) break;
                }
                if (!succeeded(got) && got != SQL_NO_DATA) {
                    first_error_ = error_of("SQLGetData", SQL_HANDLE_STMT, handle_);
                    break;
                }
                rows.push_back(std::move(value));
            }
            if (rc != SQL_NO_DATA && !first_error_) first_error_ = error_of("SQLFetch", SQL_HANDLE_STMT, handle_);
        }
        drain();
        return rows;
    }

private:
    // Reads past every further result; a batch's later statements report their
    // errors only here.
    void drain() {
        for (int results = 0; results < kMaxResults; ++results) {
            const SQLRETURN rc = odbc().SQLMoreResults(handle_);
            if (rc == SQL_NO_DATA || rc == SQL_INVALID_HANDLE) break;
            if (!succeeded(rc) && !first_error_) first_error_ = error_of("SQLMoreResults", SQL_HANDLE_STMT, handle_);
        }
        if (first_error_) throw *first_error_;
    }

    static constexpr int kMaxResults = 100000;
    SQLHSTMT handle_ = SQL_NULL_HSTMT;
    std::optional<Error> first_error_;
};

class OdbcConnection : public Connection {
public:
    OdbcConnection(machine::Machine& machine, std::string driver, int statement_seconds)
        : machine_(machine), driver_(std::move(driver)), statement_seconds_(statement_seconds) {
        if (!succeeded(odbc().SQLAllocHandle(SQL_HANDLE_DBC, environment(), &dbc_)))
            throw error_of("SQLAllocHandle", SQL_HANDLE_ENV, environment());
    }
    ~OdbcConnection() override {
        if (connected_) odbc().SQLDisconnect(dbc_);
        odbc().SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    }

    void connect(const std::string& text, int timeout_seconds) {
        set_timeouts(timeout_seconds);
        std::string in(text);
        SQLCHAR out[1024];
        SQLSMALLINT out_length = 0;
        const SQLRETURN rc = odbc().SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(in.data()),
                                              static_cast<SQLSMALLINT>(in.size()), out, sizeof out, &out_length,
                                              SQL_DRIVER_NOPROMPT);
        if (!succeeded(rc)) throw error_of("SQLDriverConnect", SQL_HANDLE_DBC, dbc_);
        connected_ = true;
    }

    void connect(const std::string& source, std::string login, std::string password, int timeout_seconds) {
        set_timeouts(timeout_seconds);
        std::string name(source);
        const SQLRETURN rc = odbc().SQLConnect(dbc_, reinterpret_cast<SQLCHAR*>(name.data()), SQL_NTS,
                                               reinterpret_cast<SQLCHAR*>(login.data()), static_cast<SQLSMALLINT>(login.size()),
                                               reinterpret_cast<SQLCHAR*>(password.data()),
                                               static_cast<SQLSMALLINT>(password.size()));
        if (!succeeded(rc)) throw error_of("SQLConnect", SQL_HANDLE_DBC, dbc_);
        connected_ = true;
    }

    void execute(std::string_view batch) override {
        machine_.check_fault(fault_point("odbc", "Execute"), batch);
        require_open();
        Statement(dbc_, statement_seconds_).run(batch, false);
    }

    std::vector<std::string> first_column(std::string_view query) override {
        machine_.check_fault(fault_point("odbc", "Query"), query);
        require_open();
        Statement statement(dbc_, statement_seconds_);
        statement.run(query, true);
        return statement.first_column();
    }

    void close() override {
        machine_.check_fault(fault_point("odbc", "Close"), driver_);
        require_open();
        connected_ = false;
        if (!succeeded(odbc().SQLDisconnect(dbc_))) throw error_of("SQLDisconnect", SQL_HANDLE_DBC, dbc_);
    }

private:
    void set_timeouts(int timeout_seconds) {
        odbc().SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT, seconds(timeout_seconds), 0);
        odbc().SQLSetConnectAttr(dbc_, SQL_ATTR_CONNECTION_TIMEOUT, seconds(statement_seconds_), 0);
    }

    void require_open() const {
        if (!connected_) throw Error("use of a closed connection", "08003", 0);
    }

    machine::Machine& machine_;
    std::string driver_;
    int statement_seconds_;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
};

}  // namespace

std::unique_ptr<Connection> open(machine::Machine& machine, const std::string& connection_text, int timeout_seconds,
                                 int statement_seconds) {
    std::string driver = driver_name(connection_text);
    machine.check_fault(fault_point("odbc", "Open"), driver);
    auto connection = std::make_unique<OdbcConnection>(machine, std::move(driver), statement_seconds);
    connection->connect(connection_text, timeout_seconds);
    return connection;
}

std::unique_ptr<Connection> open(machine::Machine& machine, const DataSource& source, int timeout_seconds,
                                 int statement_seconds) {
    machine.check_fault(fault_point("odbc", "Open"), source.driver);
    if (source.login.size() > 0x7fff || source.password.size() > 0x7fff ||
        source.login.find('\0') != std::string::npos || source.password.find('\0') != std::string::npos)
        throw Error("SQLConnect", "HY090", 0);
    const std::string name = detail::data_source(source.driver, source.settings);
    auto connection = std::make_unique<OdbcConnection>(machine, source.driver, statement_seconds);
    connection->connect(name, source.login, source.password, timeout_seconds);
    return connection;
}

}  // namespace vestra::platform::odbc
