#pragma once
// The MySQL server that an operation works on, and the host part of the
// customer's account.
#include <optional>
#include <string>

#include "admin/databases/steps.h"
#include "base/variant.h"

namespace vestra::admin::databases::mysql {

// "DRIVER={MySQL ODBC 5.1 Driver};SERVER=...;PORT=...;USER=...;PASSWORD=...;OPTION=3;"
// with "localhost" and "3306" for an empty server and port (so a TCP connection,
// never the local socket), then the driver's connect, read and write time-outs;
// nullopt when the port is not all digits or a value cannot reach the server
// as it is.
std::optional<std::string> connection_text(const base::Variant& mysqluser, const base::Variant& mysqlpassword,
                                           const base::Variant& sqlservername, const base::Variant& port,
                                           const Waits& waits);

// The connection attempt's default bound (machine setting "mysql_connect_seconds").
inline constexpr int kConnectTimeout = 15;

// "%" for `lor` 2, else "Localhost".
std::string account_host(const base::Variant& lor);

}  // namespace vestra::admin::databases::mysql
