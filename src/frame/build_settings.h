#pragma once
// The two fixed texts of the build, identical in every installation of one
// system: set as build options, never typed in by a user.
#include <string_view>

namespace vestra::frame {

// Put in front of the access password before its digest is taken (73 characters).
std::string_view access_salt();
// Sent as the next-to-last field of every forwarded request (25 letters and digits).
std::string_view request_token();

// The component's version: in the figures' summary line and the hosting accounts' names.
inline constexpr int kVersionMajor = 2;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionRevision = 0;

}  // namespace vestra::frame
