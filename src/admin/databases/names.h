#pragma once
// Account and login names as the database servers compare them: MariaDB, MySQL
// and SQL Server ignore trailing blanks when they look a name up ("root " is
// root), and SQL Server ignores letter case as well.
#include <string_view>

namespace vestra::admin::databases {

// A name a customer's account may have: no blank at either end (the server
// would find another account by it) and no control character.
bool is_plain_account_name(std::string_view name);

// Whether two MySQL user names name one account: trailing blanks aside, case counts.
bool same_mysql_user(std::string_view a, std::string_view b);
// Whether two SQL Server logins name one login: trailing blanks and case aside.
bool same_sql_login(std::string_view a, std::string_view b);

// The length of a text in UTF-16 units, as SQL Server measures its names and
// passwords (a sysname holds 128).
size_t utf16_length(std::string_view text);

}  // namespace vestra::admin::databases
