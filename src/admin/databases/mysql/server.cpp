/*
 * Builds the ODBC data source for a MySQL server from caller values, and gives the host part of a
 * MySQL account for a caller value. The server and port get defaults when empty and are then
 * checked character by character, so only letters, digits and a few punctuation marks reach the
 * driver's key-value list. The helpers in the anonymous namespace carry out that per-character
 * test.
 */
#include "admin/databases/mysql/server.h"

#include <algorithm>
#include <cctype>

#include "base/number.h"

namespace vestra::admin::databases::mysql {

namespace {

// Returns true for an empty text, so data_source fills in the default server and port before it
// calls this.
bool all_of(const std::string& text, int (*is)(int)) {
    // Each byte goes in as unsigned char, so the ctype function never gets a negative value for
    // bytes above 0x7F.
    return std::all_of(text.begin(), text.end(), [is](unsigned char c) { return is(c) != 0; });
}

// Accepts letters, digits and the characters '.', ':', '-' and '_'. A blank, ';' or '=' in the
// server makes data_source return nullopt.
int is_host_character(int c) { return std::isalnum(c) || c == '.' || c == ':' || c == '-' || c == '_'; }

}  // namespace

std::optional<platform::odbc::DataSource> data_source(const base::Variant& mysqluser, const base::Variant& mysqlpassword,
                                                      const base::Variant& sqlservername, const base::Variant& port,
                                                      const Waits& waits) {
    std::string server = base::to_text(sqlservername);
    std::string port_text = base::to_text(port);
    if (server.empty()) server = "localhost";
    if (port_text.empty()) port_text = "3306";
    // For example, port "33 06" fails isdigit on the blank, and server "db;x" fails on ';'. Either
    // one gives nullopt, and no data source is built.
    if (!all_of(port_text, isdigit) || !all_of(server, is_host_character)) return std::nullopt;
    // The read and write time-outs share one text; statement_seconds 30 gives "30" for both.
    const std::string read_write = std::to_string(waits.statement_seconds);
    return platform::odbc::DataSource{"MySQL ODBC 5.1 Driver",
                                      {{"SERVER", server},
                                       {"PORT", port_text},
                                       {"OPTION", "3"},
                                       {"CONN_TIMEOUT", std::to_string(waits.connect_seconds)},
                                       {"READ_TIMEOUT", read_write},
                                       {"WRITE_TIMEOUT", read_write}},
                                      base::to_text(mysqluser),
                                      base::to_text(mysqlpassword)};
}

// Only a value that base::equals_number finds equal to 2 gives "%". Any other value, an empty one
// included, gives "Localhost".
std::string account_host(const base::Variant& lor) { return base::equals_number(lor, 2) ? "%" : "Localhost"; }

}  // namespace vestra::admin::databases::mysql
