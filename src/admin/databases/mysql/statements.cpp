#include "admin/databases/mysql/statements.h"

#include "admin/databases/quoting.h"

namespace vestra::admin::databases::mysql {

namespace {

std::string account(const std::string& user, const std::string& host) {
    return mysql_literal(user) + "@" + mysql_literal(host);
}

}  // namespace

std::vector<Step> mysqlcreate_steps(const std::string& ftpuser, const std::string& host, const std::string& password,
                                    const std::string& dbname) {
    return {{"CREATE DATABASE " + mysql_identifier(dbname), true},
            {"GRANT ALL PRIVILEGES ON " + mysql_grant_database(dbname) + ".* TO " + account(ftpuser, host) +
             " IDENTIFIED BY " + mysql_literal(password)},
            {kFlushPrivileges}};
}

std::vector<Step> mysqldel_steps(const std::string& ftpuser, const std::string& host, const std::string& dbname) {
    return {{"DROP USER " + account(ftpuser, host)}, {"DROP DATABASE " + mysql_identifier(dbname)}, {kFlushPrivileges}};
}

std::string password_update(const std::string& ftpuser, const std::string& newpassword) {
    return "UPDATE mysql.user SET Password = PASSWORD(" + mysql_literal(newpassword) +
           ") WHERE User = " + mysql_literal(ftpuser);
}

std::string account_hosts_query(const std::string& ftpuser) {
    return "SELECT Host FROM mysql.user WHERE User = " + mysql_literal(ftpuser);
}

std::string set_password(const std::string& ftpuser, const std::string& host, const std::string& newpassword) {
    return "SET PASSWORD FOR " + account(ftpuser, host) + " = PASSWORD(" + mysql_literal(newpassword) + ")";
}

}  // namespace vestra::admin::databases::mysql
