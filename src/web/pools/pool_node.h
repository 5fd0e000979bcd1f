#pragma once
// Application pools: the children of the application-pools node, one per name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/variant.h"
#include "frame/result_codes.h"

namespace vestra::web::pools {

inline constexpr std::string_view kAppPools = "IIS://127.0.0.1/W3SVC/AppPools";
// The pool operations' code for a pool that does not exist.
inline constexpr frame::ResultCode kPoolMissing{-101203, "the application pool is missing"};

// The pool name when it is one metabase path segment: not empty, not "." or
// "..", no "/", "\" or control character. Anything else names no pool, so a
// caller's text never reaches another node ("../1/ROOT").
std::optional<std::string> pool_name(const base::Variant& appname);

std::string pool_path(std::string_view name);

}  // namespace vestra::web::pools
