#pragma once
// The file steps of the store methods. Every read-change-write of a store file
// takes the turn on the store's folder (a machine lock, nothing in that folder),
// so that concurrent calls from any process never lose each other's accounts, and ends in an atomic replace, so that a
// failure leaves the old file whole. Store files are created readable by their
// owner and group only.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/variant.h"
#include "frame/bodies.h"
#include "platform/machine/machine.h"

namespace vestra::accounts::ftp_stores {

using platform::machine::Machine;

inline constexpr unsigned store_file_mode = 0640;

using frame::answer;

// Rewrites servpath\ServUdaemon.ini whole with `change(old bytes)`; false when
// the folder `servpath` does not exist (nothing read or written).
bool rewrite_ini_store(Machine& machine, std::string_view servpath,
                       const std::function<std::string(std::string_view)>& change);

// One account's file in a per-account store, and the folder that holds it.
struct AccountFile {
    std::string folder;
    std::string path;
};

// Creates the folder when missing (only its last level), then the account file
// holding `bytes()`, unless the file exists (false, left untouched).
bool add_account_file(Machine& machine, const AccountFile& account, const std::function<std::string()>& bytes);
// Deletes the file `companion` of the folder when present, then the account
// file; false when there was no account file. Read-only files are not forced.
bool delete_account_file(Machine& machine, const AccountFile& account, std::optional<std::string> companion);

using Lines = std::vector<std::string_view>;
// The new bytes of line `i` (CR LF not included), or nullopt to keep it.
using LineChange = std::function<std::optional<std::string>(const Lines& lines, size_t i)>;
// Rewrites the account file line by line, each line followed by CR LF; false
// when there is no account file.
bool edit_account_file(Machine& machine, const AccountFile& account, const LineChange& change);

}  // namespace vestra::accounts::ftp_stores
