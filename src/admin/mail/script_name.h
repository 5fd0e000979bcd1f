#pragma once
// Names of the mail scripts: five letters from "a" to "y", the local date and
// time as numbers without leading zeros, ".asp".
#include <string>
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::admin::mail {

// A new name; the letters come from a source no outsider can guess, since the
// script holds a mailbox password until it is deleted.
std::string new_script_name(platform::machine::Machine& machine);
// Whether a file name is one this system gives its scripts: only those are ever
// deleted from the script folder.
bool is_script_name(std::string_view name);

}  // namespace vestra::admin::mail
