#pragma once
// The controlled server's access check against the access file pi_config.ini in
// the component folder, read afresh on every call.
#include <cstdint>
#include <optional>

#include "base/variant.h"
#include "frame/access_file.h"
#include "frame/session.h"

namespace vestra::frame {

inline constexpr int32_t kAccessFileMissing = -191092;
inline constexpr int32_t kAccessDigestWrong = -191083;
inline constexpr int32_t kMasterAddressRefused = -191085;

// nullopt when the call may run; otherwise the refusing result code. A file too
// short to check raises an error.
std::optional<int32_t> access_check(Session& session, const base::Variant& serverip, const base::Variant& serverpass);

}  // namespace vestra::frame
