#pragma once
// A site number `ifid` as it may be joined into a metabase path: a whole number
// from 1 up, given as a number or as its decimal digits. Anything else ("",
// "AppPools/DefaultAppPool", "1/ROOT", "-3", "2.5") names no site.
#include <optional>
#include <string>

#include "base/variant.h"

namespace vestra::web::sites {

// The number's decimal text, or nullopt when the value names no site.
std::optional<std::string> site_number(const base::Variant& ifid);

// "IIS://127.0.0.1/W3SVC/" + the number.
std::string site_path(const std::string& number);

}  // namespace vestra::web::sites
