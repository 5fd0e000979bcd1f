#pragma once
// The statements of the SQL Server operations, in the order they are sent.
// Names go in as [identifiers], texts as N'literals'; a size cap that is no
// whole number leaves its statements unsent (failed steps).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "admin/databases/steps.h"

namespace vestra::admin::databases::mssql {

using Megabytes = std::optional<int64_t>;

// Names no operation acts on (any case): the server's own databases, and the
// administrator logins "sa" and the one the call connects with, as the server
// compares logins (trailing blanks aside).
bool is_system_database(const std::string& dbname);
bool is_protected_login(const std::string& ftpuser, const std::string& sauser);

std::vector<Step> creatmssql_steps(const std::string& ftpuser, const std::string& password, Megabytes spnum,
                                   const std::string& path, const std::string& dbname);
std::vector<Step> hhmssql_steps(const std::string& ftpuser, const std::string& password, Megabytes spnum,
                                const std::string& path, const std::string& dbname);
std::vector<Step> setsqlspnum_steps(Megabytes spnum, const std::string& dbname);
std::vector<Step> delmssql_steps(const std::string& ftpuser, const std::string& dbname);
std::vector<Step> setmssqlpwd_steps(const std::string& ftpuser, const std::string& oldpassword,
                                    const std::string& newpassword);
std::vector<Step> delmssqllog_steps(const std::string& dbname);
std::vector<Step> zipmssql_steps(const std::string& dbname);
std::vector<Step> mssqlstate_steps(const std::string& dbname, bool offline);

}  // namespace vestra::admin::databases::mssql
