#pragma once
#include <string_view>

#include "platform/metabase/metabase.h"

namespace vestra::web::pools {

// The restart times of an item list: each time ends with "|", the text after the
// last "|" is not a time, and an empty piece stays an empty time. A text without
// "|" (the empty text too) names no time, so it clears the schedule.
platform::metabase::List restart_times(std::string_view retime);

}  // namespace vestra::web::pools
