#pragma once
#include <string_view>

#include "base/pending_error.h"
#include "frame/result_codes.h"
#include "platform/metabase/metabase.h"

namespace vestra::web::filters {

inline constexpr frame::ResultCode kFilterListed{-211235, "the filter name is already in FilterLoadOrder"};

// Lists the new filter last on `filters`, then makes its node with the DLL path.
// Each step is passed over into `error` when it fails.
void add_filter(platform::metabase::Node& filters, base::PendingError& error, std::string_view order,
                const std::string& name, const std::string& dll_path);

}  // namespace vestra::web::filters
