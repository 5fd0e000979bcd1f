#pragma once
// The two name checks: host names and account names hold only letters (either
// case), digits and "-", host names also ".". A failing name gives -601235.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/variant.h"
#include "frame/result_codes.h"

namespace vestra::web::sites {

inline constexpr frame::ResultCode kBadName{-601235, "an argument is refused: a name, path, address or port it may not hold, or a protected account or one another site runs as"};

// Every character is a letter, a digit, "-" or "."; the empty name passes.
bool host_name_passes(std::string_view name);
// Every character is a letter, a digit or "-", and the name is not "0" (the
// lookups' text for a missing site); the empty name passes.
bool account_name_passes(std::string_view name);
inline bool host_name_passes(const std::string& name) { return host_name_passes(std::string_view(name)); }
inline bool account_name_passes(const std::string& name) { return account_name_passes(std::string_view(name)); }

// A file or folder named relative to a folder, that must stay below it and stand
// as one field of a comma-separated metabase row, as it is to be stored: one
// leading "\" or "/" and every "." segment left out. Nullopt for a name that is
// no such name: one rooted twice (UNC, a device), a drive or stream (":"), a
// path segment of dots and blanks other than "." (Windows drops trailing dots
// and blanks, so ". ." or "..." climbs as ".." does), a "," or a control
// character, or one that names the folder itself. The empty name stays empty.
std::optional<std::string> relative_field(std::string_view path);

// The same over a caller's variant; a value without a text form fails.
bool host_name_passes(const base::Variant& name);
bool account_name_passes(const base::Variant& name);

}  // namespace vestra::web::sites
