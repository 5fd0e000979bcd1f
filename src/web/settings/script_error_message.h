#pragma once
#include <string>

namespace vestra::web::settings {

// The text IIS sends in place of detailed script errors when none is chosen: the
// value the metabase gives a node that has no message of its own.
const std::string& default_script_error_message();

}  // namespace vestra::web::settings
