#pragma once
// Caller texts that are pasted into WinNT and metabase paths.
#include <optional>
#include <string>

#include "base/variant.h"

namespace vestra::accounts::windows {

// The text of an account or group name, or nullopt when it holds "/", "\" or a
// control character (it would name another object) or has no text form.
std::optional<std::string> account_name(const base::Variant& value);
// The text of an IIS FTP site number: decimal digits only.
std::optional<std::string> site_number(const base::Variant& value);

}  // namespace vestra::accounts::windows
