#pragma once
// Caller text as one token of a SQL statement: delimited identifiers and string
// literals of the two dialects the database operations speak.
#include <string>
#include <string_view>

namespace vestra::admin::databases {

// SQL Server: [name] with each "]" doubled.
std::string tsql_identifier(std::string_view name);
// SQL Server: N'text' with each "'" doubled.
std::string tsql_literal(std::string_view text);
// MySQL: `name` with each "`" doubled.
std::string mysql_identifier(std::string_view name);
// MySQL: 'text' with "'" doubled and "\" and NUL escaped by a backslash; safe with
// or without the server's NO_BACKSLASH_ESCAPES mode, and read back as the text
// in a session that has that mode off (mysql::kQuoteAsWritten).
std::string mysql_literal(std::string_view text);
// MySQL: a database name in a GRANT, where "%" and "_" are wildcards: each of
// them and "\" escaped by a backslash, then quoted as an identifier, so the grant
// covers that one database.
std::string mysql_grant_database(std::string_view name);

}  // namespace vestra::admin::databases
