#pragma once
// The MySQL server that an operation works on, and the host part of the
// customer's account.
#include <optional>
#include <string>

#include "admin/databases/steps.h"
#include "base/variant.h"
#include "platform/odbc/connection.h"

namespace vestra::admin::databases::mysql {

// The driver "MySQL ODBC 5.1 Driver" with SERVER, PORT and OPTION=3 ("localhost"
// and "3306" for an empty server and port, so a TCP connection, never the local
// socket), the driver's connect, read and write time-outs, and the
// administrator's account, which reaches the server byte for byte (the driver
// would trim blanks off values in a connection text). nullopt when the port is
// not all digits or the server is no host name or address.
std::optional<platform::odbc::DataSource> data_source(const base::Variant& mysqluser, const base::Variant& mysqlpassword,
                                                      const base::Variant& sqlservername, const base::Variant& port,
                                                      const Waits& waits);

// "%" for `lor` 2, else "Localhost".
std::string account_host(const base::Variant& lor);

}  // namespace vestra::admin::databases::mysql
