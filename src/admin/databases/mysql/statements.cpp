#include "admin/databases/mysql/statements.h"

#include <algorithm>
#include <cctype>

#include "admin/databases/quoting.h"

namespace vestra::admin::databases::mysql {

namespace {

std::string account(const std::string& user, const std::string& host) {
    return mysql_literal(user) + "@" + mysql_literal(host);
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// One line of SHOW GRANTS that a customer's account may hold: the usage line
// without the grant option, or privileges named by keyword on a database or a
// table other than the server's own. Role grants ("GRANT `role` TO"), proxy
// grants and anything on *.* are more; so is a line this cannot read.
bool is_customer_grant(std::string_view line) {
    if (line.rfind("GRANT USAGE ON *.* TO ", 0) == 0) return !contains(line, "WITH GRANT OPTION");
    if (line.rfind("GRANT ", 0) != 0 || line.size() < 7 || !std::isalpha(static_cast<unsigned char>(line[6])))
        return false;
    if (line.rfind("GRANT PROXY ON ", 0) == 0 || contains(line, " ON *.* ")) return false;
    const std::string lowered = lower(line);
    for (const char* own : {"mysql", "sys", "performance_schema", "information_schema"})
        if (contains(lowered, std::string(" on `") + own + "`.")) return false;
    return true;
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

std::string grants_query(const std::string& ftpuser, const std::string& host) {
    return "SHOW GRANTS FOR " + account(ftpuser, host);
}

bool holds_more_than_customer_grants(const std::vector<std::string>& grants) {
    return !std::all_of(grants.begin(), grants.end(), [](const std::string& line) { return is_customer_grant(line); });
}

}  // namespace vestra::admin::databases::mysql
