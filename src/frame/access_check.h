#pragma once
// The controlled server's access check against the access file pi_config.ini in
// the component folder, read afresh on every call.
#include <cstdint>
#include <optional>

#include "base/variant.h"
#include "frame/access_file.h"
#include "frame/result_codes.h"
#include "frame/session.h"

namespace vestra::frame {

inline constexpr ResultCode kAccessFileMissing{-191092, "the access file pi_config.ini is missing, unreadable or larger than 64 KiB"};
inline constexpr ResultCode kAccessDigestWrong{-191083, "the access password's digest is not the one of the access file"};
inline constexpr ResultCode kMasterAddressRefused{-191085, "the master's address is not the one the access file allows"};
// The codes every operation on a controlled server may answer instead of its own.
inline constexpr ResultCode kAccessCheckCodes[] = {kAccessFileMissing, kAccessDigestWrong, kMasterAddressRefused};

// nullopt when the call may run; otherwise the refusing result code. A file too
// short to check raises an error.
std::optional<int32_t> access_check(Session& session, const base::Variant& serverip, const base::Variant& serverpass);

}  // namespace vestra::frame
