// SQL identifiers and literals built from caller text, and ODBC connection-text
// values: each quoted form must read back, by the server's own lexing rules, as
// exactly one token whose value is the input.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "admin/databases/quoting.h"
#include "platform/odbc/connection_text.h"

namespace {

using namespace vestra::admin::databases;

struct Token {
    std::string value;
    size_t end;
};

void require(bool condition) {
    if (!condition) std::abort();
}

// A token from `open` to `close`, where a doubled `close` stands for itself.
// With `backslashes`, "\" escapes the next character (MySQL strings; "\0" is NUL).
std::optional<Token> enclosed(std::string_view text, std::string_view open, char close, bool backslashes) {
    if (text.substr(0, open.size()) != open) return std::nullopt;
    Token token;
    for (size_t i = open.size(); i < text.size(); ++i) {
        const char c = text[i];
        if (backslashes && c == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            token.value += next == '0' ? '\0' : next;
        } else if (c == close) {
            if (i + 1 < text.size() && text[i + 1] == close) {
                token.value += close;
                ++i;
            } else {
                token.end = i + 1;
                return token;
            }
        } else {
            token.value += c;
        }
    }
    return std::nullopt;
}

// The quoted text followed by more of a statement: the token ends where the
// quoted text ends, and gives back the value.
void check(std::string_view value, const std::string& quoted, std::string_view open, char close, bool backslashes,
           bool compare = true) {
    const std::string statement = quoted + " AND 1";
    const auto token = enclosed(statement, open, close, backslashes);
    require(token && token->end == quoted.size());
    if (compare) require(token->value == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    check(input, tsql_identifier(input), "[", ']', false);
    check(input, tsql_literal(input), "N'", '\'', false);
    check(input, mysql_identifier(input), "`", '`', false);
    check(input, mysql_literal(input), "'", '\'', true);
    // With NO_BACKSLASH_ESCAPES the backslashes stay doubled, but it is still one token.
    check(input, mysql_literal(input), "'", '\'', false, false);

    // In a GRANT the name's wildcards are escaped: unescaping gives the name back
    // and leaves no bare "%" or "_".
    const auto grant = enclosed(mysql_grant_database(input), "`", '`', false);
    require(grant.has_value());
    std::string name;
    for (size_t i = 0; i < grant->value.size(); ++i) {
        const char c = grant->value[i];
        require(c != '%' && c != '_');
        if (c == '\\') {
            require(i + 1 < grant->value.size());
            name += grant->value[++i];
        } else {
            name += c;
        }
    }
    require(name == input);

    // A connection-text value that is taken stays the one value of its key; one
    // with a NUL is never taken.
    if (const auto value = vestra::platform::odbc::connection_value(input)) {
        require(input.find('\0') == std::string_view::npos);
        require(vestra::platform::odbc::driver_name("UID=u;DRIVER=" + *value + ";PWD=p") == input);
    }
    // FreeTDS ends a braced value at the first "}": a braced value holds none
    // but its last, and a bare one holds no ";" and does not open a brace.
    if (const auto value = vestra::platform::odbc::tds_connection_value(input)) {
        require(input.find('\0') == std::string_view::npos);
        if (!value->empty() && value->front() == '{') {
            require(value->back() == '}' && value->substr(1, value->size() - 2) == input);
            require(input.find('}') == std::string_view::npos);
        } else {
            require(*value == input && input.find(';') == std::string_view::npos);
        }
    }
    return 0;
}
