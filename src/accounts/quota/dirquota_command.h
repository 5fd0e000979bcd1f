#pragma once
// The command lines of the directory quota program. Caller text stays inside
// its own argument: the target is quoted by the Windows command-line rules and
// the limit is written in decimal digits.
#include <optional>
#include <string>
#include <string_view>

#include "base/variant.h"

namespace vestra::accounts::quota {

// The folder text a quota lies on: `path` + "\*" when `tph` is "*", else
// `path` + "\.".
std::string quota_target(std::string_view path, std::string_view tph);

// The limit in MB as decimal digits; nullopt when `spnum` is not a whole
// number of 0 or more.
std::optional<std::string> limit_digits(const base::Variant& spnum);

}  // namespace vestra::accounts::quota
