#include "admin/databases/mysql/statements.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "admin/databases/quoting.h"
#include "base/ascii.h"

namespace vestra::admin::databases::mysql {

namespace {

std::string account(const std::string& user, const std::string& host) {
    return mysql_literal(user) + "@" + mysql_literal(host);
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool starts_with(std::string_view text, std::string_view part) { return text.substr(0, part.size()) == part; }

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Whether `text` matches `pattern` as LIKE reads it, letter case aside: "%" any
// run, "_" any one character, "\" makes the next one literal.
bool like_matches(std::string_view pattern, std::string_view text) {
    // reach[j]: the pattern read so far can have matched text[0, j).
    std::vector<bool> reach(text.size() + 1, false);
    reach[0] = true;
    for (size_t p = 0; p < pattern.size(); ++p) {
        std::vector<bool> next(text.size() + 1, false);
        if (pattern[p] == '%') {
            for (size_t j = 0; j <= text.size(); ++j) next[j] = reach[j] || (j > 0 && next[j - 1]);
        } else {
            const bool any = pattern[p] == '_';
            if (pattern[p] == '\\' && p + 1 < pattern.size()) ++p;
            for (size_t j = 0; j < text.size(); ++j)
                next[j + 1] = reach[j] && (any || lower(pattern[p]) == lower(text[j]));
        }
        reach = std::move(next);
    }
    return reach[text.size()];
}

constexpr std::string_view kServerSchemas[] = {"mysql", "sys", "performance_schema", "information_schema"};

// A `quoted` name or "*" at the front of `rest`, taken off it; nullopt when
// neither is there.
std::optional<std::string> take_name(std::string_view& rest) {
    if (starts_with(rest, "*")) {
        rest.remove_prefix(1);
        return "*";
    }
    if (!starts_with(rest, "`")) return std::nullopt;
    std::string name;
    for (size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] != '`') {
            name += rest[i];
        } else if (i + 1 < rest.size() && rest[i + 1] == '`') {
            name += '`';
            ++i;
        } else {
            rest.remove_prefix(i + 1);
            return name;
        }
    }
    return std::nullopt;
}

// Where " ON " stands in a grant line, outside `quoted` column names.
size_t on_position(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '`') quoted = !quoted;
        else if (!quoted && starts_with(line.substr(i), " ON ")) return i;
    }
    return std::string_view::npos;
}

// One line of SHOW GRANTS that a customer's account may hold: the usage line
// without the grant option, or privileges named by keyword on a database,
// table or routine that is not the server's own. A database grant's name is a
// LIKE pattern, so one that can match a server schema is the server's. Role
// grants ("GRANT `role` TO"), proxy grants and anything else on *.* are more;
// so is a line this cannot read.
bool is_customer_grant(std::string_view line) {
    if (!starts_with(line, "GRANT ") || line.size() < 7 || !std::isalpha(static_cast<unsigned char>(line[6])) ||
        starts_with(line, "GRANT PROXY ON "))
        return false;
    const size_t on = on_position(line);
    if (on == std::string_view::npos) return false;
    const std::string_view privileges = line.substr(6, on - 6);
    std::string_view rest = line.substr(on + 4);
    bool routine = false;
    for (std::string_view kind : {"FUNCTION ", "PROCEDURE ", "PACKAGE BODY ", "PACKAGE "}) {
        if (starts_with(rest, kind)) {
            rest.remove_prefix(kind.size());
            routine = true;
            break;
        }
    }
    const auto database = take_name(rest);
    if (!database || !starts_with(rest, ".")) return false;
    rest.remove_prefix(1);
    const auto object = take_name(rest);
    if (!object || !starts_with(rest, " TO ")) return false;
    if (*database == "*") return privileges == "USAGE" && !routine && !contains(rest, "WITH GRANT OPTION");
    const bool whole_database = *object == "*" && !routine;
    for (std::string_view schema : kServerSchemas) {
        if (whole_database ? like_matches(*database, schema) : base::equal_ignoring_case(*database, schema))
            return false;
    }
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

std::string account_hosts_query(const std::string& ftpuser, std::string_view table) {
    return "SELECT Host FROM mysql." + std::string(table) + " WHERE User = " + mysql_literal(ftpuser);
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
