/*
 * Compares account and login names the way the servers' lookups do, by stripping trailing blanks
 * first, and checks names for blanks at either end and for control bytes. utf16_length counts
 * UTF-16 units by looking only at UTF-8 lead bytes.
 */
#include "admin/databases/names.h"

#include "base/ascii.h"

namespace vestra::admin::databases {

namespace {

std::string_view without_trailing_blanks(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

// C0 controls, DEL, and the C1 controls U+0080-U+009F (UTF-8 C2 80-C2 9F).
bool has_control(std::string_view name) {
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f) return true;
        // A C2 byte followed by any byte below A0 counts, which covers the C1 range C2 80 to C2
        // 9F.
        if (c == 0xc2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) < 0xa0) return true;
    }
    return false;
}

}  // namespace

bool is_plain_account_name(std::string_view name) {
    // An empty name passes this test and has_control, so it is accepted.
    if (!name.empty() && (name.front() == ' ' || name.back() == ' ')) return false;
    return !has_control(name);
}

bool same_mysql_user(std::string_view a, std::string_view b) {
    return without_trailing_blanks(a) == without_trailing_blanks(b);
}

bool same_sql_login(std::string_view a, std::string_view b) {
    return base::equal_ignoring_case(without_trailing_blanks(a), without_trailing_blanks(b));
}

size_t utf16_length(std::string_view text) {
    size_t units = 0;
    for (const unsigned char c : text) {
        // Continuation bytes add nothing. For example, "é" (C3 A9) counts 1.
        if ((c & 0xc0) == 0x80) continue;  // a continuation byte
        // Lead bytes F0 and above start four-byte sequences. An emoji such as F0 9F 98 80 counts
        // 2.
        units += c >= 0xf0 ? 2 : 1;        // beyond the BMP: a surrogate pair
    }
    return units;
}

}  // namespace vestra::admin::databases
