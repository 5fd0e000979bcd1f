#pragma once
// Result codes of the site operations, shared by the settings of a site.
#include "frame/result_codes.h"

namespace vestra::web::sites {

inline constexpr frame::ResultCode kSiteMissing{-601100, "the site (or its ROOT node) is missing"};

inline constexpr frame::ResultCode kStateSiteMissing{-700100, "the site is missing"};
inline constexpr frame::ResultCode kStartFailed{-700101, "the site could not be started"};
inline constexpr frame::ResultCode kStopFailed{-700102, "the site could not be stopped"};
inline constexpr frame::ResultCode kResetProgramMissing{-226230, "iisreset.exe is missing from windir\\System32"};

}  // namespace vestra::web::sites
