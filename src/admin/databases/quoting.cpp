/*
 * Quotes text as one SQL token. The text is wrapped in delimiters, and each closing delimiter
 * inside it is doubled. That one helper gives both SQL Server forms and the MySQL identifier.
 * MySQL literals and grant database names add backslash escapes on top.
 */
#include "admin/databases/quoting.h"

namespace vestra::admin::databases {

namespace {

std::string enclosed(std::string_view text, std::string_view open, char close) {
    std::string out(open);
    for (char c : text) {
        out += c;
        // For example, enclosed("a]b", "[", ']') gives "[a]]b]".
        if (c == close) out += close;
    }
    return out + close;
}

}  // namespace

std::string tsql_identifier(std::string_view name) { return enclosed(name, "[", ']'); }

std::string tsql_literal(std::string_view text) { return enclosed(text, "N'", '\''); }

std::string mysql_identifier(std::string_view name) { return enclosed(name, "`", '`'); }

std::string mysql_literal(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "''";
        else if (c == '\\') out += "\\\\";
        else if (c == '\0') out += "\\0";
        else out += c;
    }
    return out + "'";
}

std::string mysql_grant_database(std::string_view name) {
    std::string escaped;
    for (char c : name) {
        // Escapes the GRANT wildcards before quoting; "my_db" gives `my\_db`, and a backquote in
        // the name is then doubled by mysql_identifier.
        if (c == '%' || c == '_' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return mysql_identifier(escaped);
}

}  // namespace vestra::admin::databases
