#include "admin/databases/mysql/server.h"

#include <algorithm>
#include <cctype>

#include "base/number.h"
#include "platform/odbc/connection_text.h"

namespace vestra::admin::databases::mysql {

std::optional<std::string> connection_text(const base::Variant& mysqluser, const base::Variant& mysqlpassword,
                                           const base::Variant& sqlservername, const base::Variant& port,
                                           const Waits& waits) {
    std::string server = base::to_text(sqlservername);
    std::string port_text = base::to_text(port);
    if (server.empty()) server = "localhost";
    if (port_text.empty()) port_text = "3306";
    if (!std::all_of(port_text.begin(), port_text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    using platform::odbc::connection_value;
    const auto name = connection_value(server);
    const auto user = connection_value(base::to_text(mysqluser));
    const auto password = connection_value(base::to_text(mysqlpassword));
    if (!name || !user || !password) return std::nullopt;
    const std::string read_write = std::to_string(waits.statement_seconds);
    return "DRIVER={MySQL ODBC 5.1 Driver};SERVER=" + *name + ";PORT=" + port_text + ";USER=" + *user +
           ";PASSWORD=" + *password + ";OPTION=3;CONN_TIMEOUT=" + std::to_string(waits.connect_seconds) +
           ";READ_TIMEOUT=" + read_write + ";WRITE_TIMEOUT=" + read_write + ";";
}

std::string account_host(const base::Variant& lor) { return base::equals_number(lor, 2) ? "%" : "Localhost"; }

}  // namespace vestra::admin::databases::mysql
