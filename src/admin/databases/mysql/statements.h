#pragma once
// The statements of the MySQL operations, in the order they are sent. Database
// names go in as `identifiers`, every other text as a 'literal'.
#include <string>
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
std::string account_hosts_query(const std::string& ftpuser);
std::string set_password(const std::string& ftpuser, const std::string& host, const std::string& newpassword);

inline const std::string kFlushPrivileges = "FLUSH PRIVILEGES";

}  // namespace vestra::admin::databases::mysql
