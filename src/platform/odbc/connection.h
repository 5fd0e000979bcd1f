#pragma once
// ADO-style connections over unixODBC: a connection text naming a registered
// driver, a login time-out, and batches executed with every result drained, so
// an error in a later statement of a batch is raised too. Each call checks its
// fault rule (layer "odbc") first: "Open" (target: the driver name), "Execute"
// and "Query" (target: the statement), "Close" (target: the driver name).
// Connection texts and server messages never go into a raised error's text.
//
// The driver work of each connection runs in a session helper (session_server.h),
// started without a shell, which gets every value on its socket (never in its
// arguments or environment): a driver that crashes or hangs ends that
// connection, never the caller. Each request has a hard wall-clock deadline,
// its time-out and kDeadlineMargin: at that deadline the helper is killed and
// the request and every later one fail. A helper whose connection closed
// cleanly serves the next connection of the process (spare_helper.h).
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "platform/machine/machine.h"

namespace vestra::platform::odbc {

// A failed ODBC call, with what the driver reported about it.
class Error : public base::Error {
public:
    Error(std::string_view call, std::string sqlstate, int native);
    const std::string& call() const { return call_; }
    const std::string& sqlstate() const { return sqlstate_; }
    int native() const { return native_; }

private:
    std::string call_;
    std::string sqlstate_;
    int native_;
};

// What the database operations need of an open connection.
class Connection {
public:
    virtual ~Connection() = default;
    // Sends one batch; reads past every result it gives. Raises on any error.
    virtual void execute(std::string_view batch) = 0;
    // Sends one query; the first column of every row, as text (NULL as "").
    virtual std::vector<std::string> first_column(std::string_view query) = 0;
    virtual void close() = 0;
};

// ADO's defaults for a connection whose caller sets none.
inline constexpr int kDefaultConnectionTimeout = 15;
inline constexpr int kCommandTimeout = 30;
// What a request may take beyond its time-out before its helper is killed:
// room for the driver to report its own time-out first.
inline constexpr auto kDeadlineMargin = std::chrono::seconds(1);
// What the driver manager reads as a text's length (a 16-bit count): a longer
// connection text, login or password is refused, never wrapped.
inline constexpr size_t kMaxDriverText = 0x7fff;

// Opens a connection with the driver that the text names, giving the attempt
// `timeout_seconds` and each later request of the connection `statement_seconds`;
// raises when the driver is not registered, the server cannot be reached or
// refuses the login, and when the text is over kMaxDriverText or holds a NUL.
std::unique_ptr<Connection> open(machine::Machine& machine, const std::string& connection_text,
                                 int timeout_seconds = kDefaultConnectionTimeout,
                                 int statement_seconds = kCommandTimeout);

// A data source of a registered driver: its settings (the driver's own keys,
// values of letters, digits and ".:-_" only), and the login and password, which
// reach the driver apart from any text it parses, byte for byte.
struct DataSource {
    std::string driver;
    std::vector<std::pair<std::string, std::string>> settings;
    std::string login, password;
};

// Opens a connection to `source` (SQLConnect), as `open` above does with a text.
std::unique_ptr<Connection> open(machine::Machine& machine, const DataSource& source,
                                 int timeout_seconds = kDefaultConnectionTimeout,
                                 int statement_seconds = kCommandTimeout);

}  // namespace vestra::platform::odbc
