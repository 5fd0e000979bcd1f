/*
 * Vets the texts that store methods turn into file names, folders or store lines, using ASCII
 * character tests. Each check stands alone and only reads its argument.
 */
#include "accounts/ftp_stores/names.h"

#include <algorithm>

namespace vestra::accounts::ftp_stores {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool account_name_ok(std::string_view ftpuser) {
    return !ftpuser.empty() && std::all_of(ftpuser.begin(), ftpuser.end(), [](char c) {
        return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

bool domain_folder_ok(std::string_view sdomain) {
    // The explicit length 5 keeps the NUL in the set; a plain literal would end at it.
    if (sdomain.find_first_of(std::string_view("\\/\r\n\0", 5)) != std::string_view::npos) return false;
    // find_first_not_of returns npos for "", "." or ". .", so these are refused.
    return sdomain.find_first_not_of(". ") != std::string_view::npos;
}

bool base_folder_ok(std::string_view path) {
    return path.find_first_of(std::string_view("\r\n\0|", 4)) == std::string_view::npos;
}

bool access_list_folder_ok(std::string_view path) {
    return base_folder_ok(path) && path.find(',') == std::string_view::npos;
}

bool account_number_ok(std::string_view numid) {
    return !numid.empty() && std::all_of(numid.begin(), numid.end(), is_digit);
}

}  // namespace vestra::accounts::ftp_stores
