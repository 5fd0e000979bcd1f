#pragma once
// Inside the odbc layer: one connection through the driver manager in this
// process. Only the session helper uses it, so that a driver that crashes or
// hangs costs that helper alone.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vestra::platform::odbc::detail {

class DriverConnection {
public:
    // SQLDriverConnect with a connection text.
    DriverConnection(const std::string& connection_text, int login_seconds, int statement_seconds);
    // SQLConnect to a data source of `driver` with `settings` ("KEY = value"
    // lines), kept in this process's memory only (its data source file, and
    // what the driver reads of it: source_profile.h); the login and password
    // reach the driver apart from any text it parses.
    DriverConnection(const std::string& driver, const std::string& settings, std::string login, std::string password,
                     int login_seconds, int statement_seconds);
    ~DriverConnection();
    DriverConnection(const DriverConnection&) = delete;
    DriverConnection& operator=(const DriverConnection&) = delete;

    // Each raises odbc::Error with what the driver reported.
    void execute(std::string_view batch);
    std::vector<std::string> first_column(std::string_view query);
    void close();

private:
    struct Handles;
    std::unique_ptr<Handles> handles_;
};

}  // namespace vestra::platform::odbc::detail
