#pragma once
// Checks of the texts that become file names, folder names or lines of a store.
// A store method that finds one of them refused touches no file and returns 0.
#include <string_view>

namespace vestra::accounts::ftp_stores {

// Letters of either case, digits and "-"; not empty, since the home folder of an
// empty name would be the base folder itself.
bool account_name_ok(std::string_view ftpuser);
// One folder name: no "\", "/", CR, LF or NUL, and not made of dots and blanks
// only (Windows trims those, so "", "." and "..." would name the parent or itself).
bool domain_folder_ok(std::string_view sdomain);
// The base folder goes into lines and "|"-separated fields that the FTP server
// trusts: no CR, LF, NUL or "|".
bool base_folder_ok(std::string_view path);
// The same for the account-ini store, whose "AccessList0=/,<home>,<rights>,..."
// line splits at ",": a "," in the folder would widen the account's rights.
bool access_list_folder_ok(std::string_view path);
// Decimal digits only, at least one.
bool account_number_ok(std::string_view numid);

}  // namespace vestra::accounts::ftp_stores
