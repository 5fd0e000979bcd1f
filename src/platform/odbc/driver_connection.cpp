#include "platform/odbc/driver_connection.h"

#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <mutex>
#include <optional>

#include "platform/odbc/connection.h"
#include "platform/odbc/driver_manager.h"
#include "platform/odbc/driver_registry.h"
#include "platform/odbc/session_protocol.h"
#include "platform/odbc/source_profile.h"

namespace vestra::platform::odbc::detail {

namespace {

const DriverManager& odbc() { return driver_manager(); }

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

// The data source file of this process: in its memory only, nothing on disk
// to grow, share or leave half written. The driver manager reads it alone
// (user data sources), beside the project's driver registrations.
struct SourceFile {
    int fd = -1;
    std::string path;
};

const SourceFile& source_file() {
    static const SourceFile file = [] {
        SourceFile made;
        made.fd = memfd_create("odbc.ini", MFD_CLOEXEC);
        if (made.fd < 0) return made;
        made.path = "/proc/self/fd/" + std::to_string(made.fd);
        setenv("ODBCSYSINI", driver_registry_folder().c_str(), 1);
        setenv("ODBCINI", made.path.c_str(), 1);
        setenv("ODBCSEARCH", "ODBC_USER_DSN", 1);
        return made;
    }();
    if (file.fd < 0) throw Error("SQLConnect", "IM002", 0);
    return file;
}

// Makes the data source file, and what the drivers read of it
// (source_profile.h), hold the one data source `name` with `entries` ("KEY =
// value" lines), or none when `name` is empty.
void use_data_source(const std::string& name, const std::string& entries) {
    const SourceFile& file = source_file();
    const std::string text = name.empty() ? std::string() : "[" + name + "]\n" + entries;
    if (ftruncate(file.fd, 0) != 0 || pwrite(file.fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        throw Error("SQLConnect", "IM002", 0);
    set_current_source(name, entries);
}

// A name of its own for each data source of this process: the driver manager
// keeps what it read of one for some seconds, so a connection never gets the
// driver of an earlier one.
std::string new_source_name() {
    static unsigned sources = 0;
    return "vestra" + std::to_string(++sources);
}

// One environment for the process, made when its first connection opens.
SQLHENV environment() {
    static SQLHENV env = SQL_NULL_HENV;
    if (env == SQL_NULL_HENV) {
        if (!succeeded(odbc().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
            env = SQL_NULL_HENV;
            throw Error("SQLAllocHandle", "", 0);
        }
        odbc().SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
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

    // The rows, at most what one answer message carries.
    std::vector<std::string> first_column() {
        std::vector<std::string> rows;
        size_t total = 0;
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
                    if (total + value.size() > kMaxMessage / 2) throw Error("SQLGetData", "HY001", 0);
                }
                if (!succeeded(got) && got != SQL_NO_DATA) {
                    first_error_ = error_of("SQLGetData", SQL_HANDLE_STMT, handle_);
                    break;
                }
                total += value.size() + 4;
                if (total > kMaxMessage / 2) throw Error("SQLFetch", "HY001", 0);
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

}  // namespace

struct DriverConnection::Handles {
    SQLHDBC dbc = SQL_NULL_HDBC;
    int statement_seconds = 0;
    bool connected = false;

    Handles(int login_seconds, int statement_secs) : statement_seconds(statement_secs) {
        if (!succeeded(odbc().SQLAllocHandle(SQL_HANDLE_DBC, environment(), &dbc)))
            throw error_of("SQLAllocHandle", SQL_HANDLE_ENV, environment());
        odbc().SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, seconds(login_seconds), 0);
        odbc().SQLSetConnectAttr(dbc, SQL_ATTR_CONNECTION_TIMEOUT, seconds(statement_seconds), 0);
    }
    ~Handles() {
        if (connected) odbc().SQLDisconnect(dbc);
        odbc().SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    void require_open() const {
        if (!connected) throw Error("use of a closed connection", "08003", 0);
    }
};

// UTF-16 of a UTF-8 text; nullopt when it is no UTF-8.
std::optional<std::basic_string<SQLWCHAR>> utf16_of(std::string_view text) {
    std::basic_string<SQLWCHAR> out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 9;
        if (extra == 9 || i + extra >= text.size()) return std::nullopt;
        uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            code = code << 6 | (next & 0x3F);
        }
        i += extra + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<SQLWCHAR>(0xD800 | code >> 10);
            out += static_cast<SQLWCHAR>(0xDC00 | (code & 0x3FF));
        } else {
            out += static_cast<SQLWCHAR>(code);
        }
    }
    return out;
}

// The text goes to the driver as UTF-16: a narrow text would be read in the
// driver's own character set (Latin-1 for FreeTDS) before the text could name ours.
DriverConnection::DriverConnection(const std::string& connection_text, int login_seconds, int statement_seconds) {
    use_data_source("", "");
    handles_ = std::make_unique<Handles>(login_seconds, statement_seconds);
    auto in = utf16_of(connection_text);
    if (!in || in->size() > 0x7fff) throw Error("SQLDriverConnect", "HY090", 0);
    SQLWCHAR out[1024];
    SQLSMALLINT out_length = 0;
    const SQLRETURN rc = odbc().SQLDriverConnectW(handles_->dbc, nullptr, in->data(), static_cast<SQLSMALLINT>(in->size()),
                                                  out, 1024, &out_length, SQL_DRIVER_NOPROMPT);
    if (!succeeded(rc)) throw error_of("SQLDriverConnect", SQL_HANDLE_DBC, handles_->dbc);
    handles_->connected = true;
}

DriverConnection::DriverConnection(const std::string& driver, const std::string& settings, std::string login,
                                   std::string password, int login_seconds, int statement_seconds) {
    std::string name = new_source_name();
    use_data_source(name, "Driver = " + driver + "\n" + settings);
    handles_ = std::make_unique<Handles>(login_seconds, statement_seconds);
    const SQLRETURN rc = odbc().SQLConnect(handles_->dbc, reinterpret_cast<SQLCHAR*>(name.data()), SQL_NTS,
                                           reinterpret_cast<SQLCHAR*>(login.data()), static_cast<SQLSMALLINT>(login.size()),
                                           reinterpret_cast<SQLCHAR*>(password.data()),
                                           static_cast<SQLSMALLINT>(password.size()));
    if (!succeeded(rc)) throw error_of("SQLConnect", SQL_HANDLE_DBC, handles_->dbc);
    handles_->connected = true;
}

DriverConnection::~DriverConnection() = default;

void DriverConnection::execute(std::string_view batch) {
    handles_->require_open();
    Statement(handles_->dbc, handles_->statement_seconds).run(batch, false);
}

std::vector<std::string> DriverConnection::first_column(std::string_view query) {
    handles_->require_open();
    Statement statement(handles_->dbc, handles_->statement_seconds);
    statement.run(query, true);
    return statement.first_column();
}

void DriverConnection::close() {
    handles_->require_open();
    handles_->connected = false;
    if (!succeeded(odbc().SQLDisconnect(handles_->dbc))) throw error_of("SQLDisconnect", SQL_HANDLE_DBC, handles_->dbc);
}

}  // namespace vestra::platform::odbc::detail
