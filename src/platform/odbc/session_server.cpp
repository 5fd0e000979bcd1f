/*
 * Runs the session helper's loop: read one framed request, answer it with the current
 * DriverConnection, write the framed answer, repeat. The connection lives across requests in
 * serve_session's local pointer; answer makes it on a connect request and drops it on close, so a
 * session is a connect, any executes or queries, then a close. Errors thrown while answering
 * become "error" answers and the loop goes on; only a failed read, an empty request or a failed
 * write ends it.
 */
#include "platform/odbc/session_server.h"

#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/odbc/connection.h"
#include "platform/odbc/driver_connection.h"
#include "platform/odbc/session_protocol.h"

namespace vestra::platform::odbc {

namespace {

using detail::DriverConnection;
using detail::Message;

// Retries short reads and EINTR; end of stream or any other error gives false, so a half-received
// message counts as none.
bool read_exactly(int fd, char* buffer, size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::optional<Message> read_message(int fd) {
    char header[4];
    if (!read_exactly(fd, header, sizeof header)) return std::nullopt;
    const auto length = detail::message_length(header);
    if (!length) return std::nullopt;
    // Allocated only after message_length has capped the length at kMaxMessage (16 MiB).
    std::string body(*length, '\0');
    if (!read_exactly(fd, body.data(), body.size())) return std::nullopt;
    return detail::decode(body);
}

// Text that is not a number, or is out of range, gives 0, which DriverConnection raises to one
// second.
int number(const std::string& text) {
    try {
        return std::stoi(text);
    } catch (const std::exception&) {
        return 0;
    }
}

Message error_answer(const Error& e) { return {"error", e.call(), e.sqlstate(), std::to_string(e.native())}; }

// The answer to one request; `connection` is made by a connect request and
// ended by a close.
Message answer(const Message& request, std::unique_ptr<DriverConnection>& connection) {
    const std::string& kind = request.at(0);
    // A connect while a connection is open matches no branch and ends in the HY000 error below.
    if (kind == "connect-text" && request.size() == 4 && !connection) {
        connection = std::make_unique<DriverConnection>(request[1], number(request[2]), number(request[3]));
        return {"ok"};
    }
    if (kind == "connect-source" && request.size() == 7 && !connection) {
        connection = std::make_unique<DriverConnection>(request[1], request[2], request[3], request[4],
                                                        number(request[5]), number(request[6]));
        return {"ok"};
    }
    // Any request other than a connect needs an open connection.
    if (!connection) throw Error("use of a closed connection", "08003", 0);
    if (kind == "execute" && request.size() == 2) {
        connection->execute(request[1]);
        return {"ok"};
    }
    if (kind == "query" && request.size() == 2) {
        Message rows{"rows"};
        for (std::string& row : connection->first_column(request[1])) rows.push_back(std::move(row));
        return rows;
    }
    if (kind == "close" && request.size() == 1) {
        // Gone whether or not the driver reports a fault: the caller ends a
        // helper whose close failed, and a clean one waits for the next connect.
        const std::unique_ptr<DriverConnection> closing = std::move(connection);
        // Moved out before close, so the connection is destroyed and the slot is empty even when
        // close throws.
        closing->close();
        return {"ok"};
    }
    throw Error("session request", "HY000", 0);
}

}  // namespace

int serve_session(int in, int out) {
    std::unique_ptr<DriverConnection> connection;
    for (;;) {
        const auto request = read_message(in);
        // A header of four zero bytes decodes to an empty message and ends the helper with 0, as
        // end of input does.
        if (!request || request->empty()) return 0;
        Message reply;
        try {
            reply = answer(*request, connection);
        } catch (const Error& e) {
            reply = error_answer(e);
        } catch (const std::exception&) {
            // Other exceptions, such as a failed allocation, are reported as call "session" with
            // HY001.
            reply = {"error", "session", "HY001", "0"};
        }
        // Exit code 1 when an answer cannot be written.
        if (!write_all(out, detail::encode(reply))) return 1;
    }
}

}  // namespace vestra::platform::odbc
