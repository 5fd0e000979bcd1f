#pragma once
// The statements of the MySQL operations, in the order they are sent. Database
// names go in as `identifiers`, every other text as a 'literal'.
#include <string>
#include <string_view>
#include <vector>

#include "admin/databases/steps.h"

namespace vestra::admin::databases::mysql {

// Create, grant (guarded by the create), flush.
std::vector<Step> mysqlcreate_steps(const std::string& ftpuser, const std::string& host, const std::string& password,
                                    const std::string& dbname);
// Drop the account, drop the database, flush.
std::vector<Step> mysqldel_steps(const std::string& ftpuser, const std::string& host, const std::string& dbname);

// mysqlpass: the password of every host row of an account in the account
// table; where that table cannot be updated, the hosts to set one by one.
std::string password_update(const std::string& ftpuser, const std::string& newpassword);
std::string set_password(const std::string& ftpuser, const std::string& host, const std::string& newpassword);

// The host rows of an account name in the server's account table `table`:
// "global_priv" where the server has it (MariaDB 10.4 on: "user" is a view
// over it there, which costs the server several times as much to read), else
// "user".
std::string account_hosts_query(const std::string& ftpuser, std::string_view table);

// The grants an account already has at a host. An account that holds anything
// beyond the grants of a customer (usage, and privileges on databases, tables
// or routines other than the server's own, a database grant's name read as
// the LIKE pattern it is) is not to be taken over.
std::string grants_query(const std::string& ftpuser, const std::string& host);
bool holds_more_than_customer_grants(const std::vector<std::string>& grants);
// The server's answer to a grants query for an account that does not exist.
inline constexpr int kNoSuchGrant = 1141;

inline const std::string kFlushPrivileges = "FLUSH PRIVILEGES";

// Sent first on every connection: the session reads a backslash in a literal as
// the escape that mysql_literal writes, whatever mode the server runs in.
inline const std::string kQuoteAsWritten =
    "SET SESSION sql_mode = TRIM(BOTH ',' FROM REPLACE(CONCAT(',', @@SESSION.sql_mode, ','), "
    "',NO_BACKSLASH_ESCAPES,', ','))";

}  // namespace vestra::admin::databases::mysql
