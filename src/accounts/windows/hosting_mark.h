#pragma once
// What ftppas puts after the account name in a hosting account's full name
// (then the version): it tells hosting accounts from all others.
#include <string_view>

namespace vestra::accounts::windows {

inline constexpr std::string_view kHostingMark = "主机账号-VESTRAHOST V";

}  // namespace vestra::accounts::windows
