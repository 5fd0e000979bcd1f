#include "admin/databases/mysql/server.h"

#include <algorithm>
#include <cctype>

#include "base/number.h"
#include "platform/odbc/connection_text.h"

namespace vestra::admin::databases::mysql {

std::optional<std::string> connection_text(const base::Variant& mysqluser, const base::Variant& mysqlpassword,
                                           const base::Variant& sqlservername, const base::Variant& port) {
    std::string server = base::to_text(sqlservername);
    std::string port_text = base::to_text(port);
    if (server.empty()) server = "localhost";
    if (port_text.empty()) port_text = "3306";
    if (!std::all_of(port_text.begin(), port_text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    using platform::odbc::connection_value;
    return "DRIVER={MySQL ODBC 5.1 Driver};SERVER=" + connection_value(server) + ";PORT=" + port_text +
           ";USER=" + connection_value(base::to_text(mysqluser)) +
           ";PASSWORD=" + connection_value(base::to_text(mysqlpassword)) + ";OPTION=3;";
}

std::string account_host(const base::Variant& lor) { return base::equals_number(lor, 2) ? "%" : "Localhost"; }

}  // namespace vestra::admin::databases::mysql
