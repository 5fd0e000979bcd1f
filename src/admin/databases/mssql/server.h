#pragma once
// The SQL Server that an operation works on, from the five server arguments
// that end every SQL Server operation's own parameters.
#include <optional>
#include <string>

#include "base/variant.h"
#include "platform/machine/machine.h"

namespace vestra::admin::databases::mssql {

struct ServerArgs {
    std::string sauser, sapassword, sqlservername, port, sqlsname;
};

ServerArgs server_args(const base::Variant& sauser, const base::Variant& sapassword, const base::Variant& sqlservername,
                       const base::Variant& port, const base::Variant& sqlsname);

// "." for the local default instance, else the server name (the computer's own
// when none is given), "\" and the instance, "," and the port.
std::string server_text(platform::machine::Machine& machine, const ServerArgs& server);

// "Driver={sql server};TDS_Version=7.4;ClientCharset=UTF-8;server=...;uid=...;
// pwd=...;"; nullopt when the port is not all digits or a value cannot reach
// the server as it is. The protocol is pinned to TDS 7: the driver never falls
// back to TDS 5.0, which sends the password in clear and can wait without end.
// The client character set is our own, so names, statements and the login
// reach the server as the caller gave them.
std::optional<std::string> connection_text(platform::machine::Machine& machine, const ServerArgs& server);

inline constexpr const char* kTdsVersion = "7.4";
}  // namespace vestra::admin::databases::mssql
