#pragma once
// vestractl --help MEMBER: how to call one member of class host.
#include <string>
#include <string_view>

namespace vestra::tools::ctl {

// The call lines of each build, a line for each parameter and frame argument
// saying what it is, the member's results and the file of its body;
// nothing when there is no member of that name (any case).
std::string member_help(std::string_view name);

}  // namespace vestra::tools::ctl
