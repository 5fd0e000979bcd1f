#pragma once
// Who holds a created node's name until its first SetInfo: this process, named so
// that a reservation left by a process that has ended can be told apart (the
// process id alone may be reused).
#include <string>
#include <string_view>

namespace vestra::platform::metabase {

const std::string& this_creator();
bool creator_alive(std::string_view creator);

}  // namespace vestra::platform::metabase
