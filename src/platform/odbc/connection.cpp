/*
 * Runs each ODBC connection in a session helper process got from detail::take_helper. open()
 * checks the fault rule and the texts, builds a SessionConnection and sends its connect request.
 * execute(), first_column() and close() then each go through ask(), which sends an encoded message
 * and reads back a 4-byte header and a body before a deadline. A lost or empty answer kills the
 * helper and fails with 08S01, or HYT00 once the deadline has passed. A connection with no failed
 * request hands its helper back through keep_helper on close.
 */
#include "platform/odbc/connection.h"

#include <algorithm>
#include <cctype>

#include "platform/odbc/connection_text.h"
#include "platform/odbc/session_protocol.h"
#include "platform/odbc/spare_helper.h"
#include "platform/process/helper_child.h"
#include "platform/process/process.h"

namespace vestra::platform::odbc {

using ::vestra::platform::machine::fault_point;

namespace {

using detail::Message;
using process::Deadline;

// The helper ended (a crash) or outlasted its deadline: the connection is gone.
constexpr const char* kLinkFailure = "08S01";
// Raised when the deadline passed before the helper's answer was fully read.
constexpr const char* kTimedOut = "HYT00";

// Settings travel as "key = value" lines, so only letters, digits and ".:-_" pass; a line break or
// "=" could otherwise add another key.
bool plain(const std::string& value) {
    return std::all_of(value.begin(), value.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == ':' || c == '-' || c == '_';
    });
}

// A NUL would end the text early for the driver, and kMaxDriverText is the most a 16-bit length
// can carry.
bool driver_text(std::string_view text) { return text.size() <= kMaxDriverText && text.find('\0') == text.npos; }

class SessionConnection : public Connection {
public:
    SessionConnection(machine::Machine& machine, std::string driver, int statement_seconds)
        : machine_(machine), driver_(std::move(driver)), statement_seconds_(statement_seconds) {
        try {
            // A helper that cannot be started is reported as SQLAllocHandle failing with IM003.
            child_ = detail::take_helper();
        } catch (const process::StartError&) {
            throw Error("SQLAllocHandle", "IM003", 0);
        }
    }

    // Both time-outs ride as the last two fields of the request; the call named in a failure
    // follows the request's first field.
    void connect(Message request, int timeout_seconds) {
        request.push_back(std::to_string(timeout_seconds));
        request.push_back(std::to_string(statement_seconds_));
        const std::string call = request[0] == "connect-text" ? "SQLDriverConnect" : "SQLConnect";
        ask(call, request, timeout_seconds);
        // Set only once ask() returned without raising, so a failed connect leaves every later
        // call refused with 08003.
        connected_ = true;
    }

    void execute(std::string_view batch) override {
        machine_.check_fault(fault_point("odbc", "Execute"), batch);
        require_open();
        ask("SQLExecDirect", {"execute", std::string(batch)}, statement_seconds_);
    }

    std::vector<std::string> first_column(std::string_view query) override {
        machine_.check_fault(fault_point("odbc", "Query"), query);
        require_open();
        Message rows = ask("SQLExecDirect", {"query", std::string(query)}, statement_seconds_);
        // The answer's first field is its status, so only the rows' values remain.
        rows.erase(rows.begin());
        return rows;
    }

    void close() override {
        machine_.check_fault(fault_point("odbc", "Close"), driver_);
        require_open();
        // Marked closed before the disconnect request, so even a failing close leaves the
        // connection closed.
        connected_ = false;
        ask("SQLDisconnect", {"close"}, statement_seconds_);
        // A helper that saw any failed request, this disconnect included, is not handed back.
        if (clean_) detail::keep_helper(std::move(child_));
    }

private:
    void require_open() const {
        if (!connected_) throw Error("use of a closed connection", "08003", 0);
    }

    // Sends a request and reads its answer by the deadline of `seconds`;
    // raises the driver's error, or the link's when the helper is gone.
    Message ask(const std::string& call, const Message& request, int seconds) {
        if (!child_) throw Error(call, kLinkFailure, 0);
        // A time-out of zero or less still gets one second, plus kDeadlineMargin: 30 seconds gives
        // a deadline 31 seconds away.
        const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(seconds, 1)) + kDeadlineMargin;
        std::optional<Message> answer;
        // Stays the link failure unless receive() finds the deadline passed.
        const char* failure = kLinkFailure;
        if (child_->send(detail::encode(request), deadline)) answer = receive(deadline, failure);
        // After the kill child_ is null, so every later ask() fails at once with the link failure.
        if (!answer || answer->empty()) {
            clean_ = false;
            child_->kill();
            child_.reset();
            throw Error(call, failure, 0);
        }
        // A four-field "error" answer carries the call, the sqlstate and the native code; an
        // unreadable native code reads as 0. The helper lives on, but clean_ keeps it from serving
        // another connection.
        if ((*answer)[0] == "error" && answer->size() == 4) {
            clean_ = false;
            int native = 0;
            try {
                native = std::stoi((*answer)[3]);
            } catch (const std::exception&) {
            }
            throw Error((*answer)[1], (*answer)[2], native);
        }
        return std::move(*answer);
    }

    std::optional<Message> receive(Deadline deadline, const char*& failure) {
        char header[4];
        const auto timed_out = [&] { return std::chrono::steady_clock::now() >= deadline; };
        if (!child_->receive(header, sizeof header, deadline)) {
            if (timed_out()) failure = kTimedOut;
            return std::nullopt;
        }
        // A header that gives no length ends the exchange as a link failure.
        const auto length = detail::message_length(header);
        if (!length) return std::nullopt;
        std::string body(*length, '\0');
        if (!child_->receive(body.data(), body.size(), deadline)) {
            if (timed_out()) failure = kTimedOut;
            return std::nullopt;
        }
        return detail::decode(body);
    }

    machine::Machine& machine_;
    std::string driver_;
    int statement_seconds_;
    std::unique_ptr<process::HelperChild> child_;
    bool connected_ = false;
    // No request failed: only then does the helper serve a later connection.
    bool clean_ = true;
};

}  // namespace

std::unique_ptr<Connection> open(machine::Machine& machine, const std::string& connection_text, int timeout_seconds,
                                 int statement_seconds) {
    std::string driver = driver_name(connection_text);
    machine.check_fault(fault_point("odbc", "Open"), driver);
    if (!driver_text(connection_text)) throw Error("SQLDriverConnect", "HY090", 0);
    auto connection = std::make_unique<SessionConnection>(machine, std::move(driver), statement_seconds);
    connection->connect({"connect-text", connection_text}, timeout_seconds);
    return connection;
}

std::unique_ptr<Connection> open(machine::Machine& machine, const DataSource& source, int timeout_seconds,
                                 int statement_seconds) {
    machine.check_fault(fault_point("odbc", "Open"), source.driver);
    if (!driver_text(source.login) || !driver_text(source.password)) throw Error("SQLConnect", "HY090", 0);
    std::string settings;
    for (const auto& [key, value] : source.settings) {
        // Settings that would fail to pass as plain are refused as IM010 before the helper is
        // taken.
        if (!plain(key) || !plain(value)) throw Error("SQLConnect", "IM010", 0);
        settings += key + " = " + value + "\n";
    }
    // The explicit length 5 keeps the NUL among the searched characters, along with line breaks
    // and brackets.
    if (source.driver.find_first_of(std::string_view("\r\n\0[]", 5)) != std::string::npos)
        throw Error("SQLConnect", "IM002", 0);
    auto connection = std::make_unique<SessionConnection>(machine, source.driver, statement_seconds);
    connection->connect({"connect-source", source.driver, settings, source.login, source.password}, timeout_seconds);
    return connection;
}

}  // namespace vestra::platform::odbc
