/*
 * Turns the five server arguments into an ODBC connection string. server_args converts each
 * Variant to text, and server_text builds the address from the name, instance and port.
 * connection_text first checks the port, then passes the address, login and password through
 * tds_connection_value and joins them into the driver string. If any one of them is refused, the
 * whole result is nullopt.
 */
#include "admin/databases/mssql/server.h"

#include <algorithm>
#include <cctype>

#include "platform/machine/system_calls.h"
#include "platform/odbc/connection_text.h"

namespace vestra::admin::databases::mssql {

namespace {

bool all_digits(const std::string& text) {
    // An empty port counts as all digits, so omitting the port is allowed; the cast to unsigned
    // char keeps isdigit defined for bytes above 127.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

ServerArgs server_args(const base::Variant& sauser, const base::Variant& sapassword, const base::Variant& sqlservername,
                       const base::Variant& port, const base::Variant& sqlsname) {
    return {base::to_text(sauser), base::to_text(sapassword), base::to_text(sqlservername), base::to_text(port),
            base::to_text(sqlsname)};
}

std::string server_text(platform::machine::Machine& machine, const ServerArgs& server) {
    std::string text = server.sqlservername;
    if (text.empty())
        text = server.port.empty() && server.sqlsname.empty() ? "." : platform::machine::get_computer_name(machine);
    if (!server.sqlsname.empty()) text += "\\" + server.sqlsname;
    if (!server.port.empty()) text += "," + server.port;
    return text;
}

std::optional<std::string> connection_text(platform::machine::Machine& machine, const ServerArgs& server) {
    // The port is checked first, so a bad port fails before server_text can look up the computer
    // name.
    if (!all_digits(server.port)) return std::nullopt;
    using platform::odbc::tds_connection_value;
    const auto name = tds_connection_value(server_text(machine, server));
    const auto login = tds_connection_value(server.sauser);
    const auto password = tds_connection_value(server.sapassword);
    if (!name || !login || !password) return std::nullopt;
    return "Driver={sql server};TDS_Version=" + std::string(kTdsVersion) + ";ClientCharset=UTF-8;server=" + *name +
           ";uid=" + *login + ";pwd=" + *password + ";";
}

}  // namespace vestra::admin::databases::mssql
