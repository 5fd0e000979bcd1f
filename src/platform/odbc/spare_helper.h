#pragma once
// Inside the odbc layer: the session helper of this process's last connection
// that closed cleanly, kept for its next connection, which then skips starting
// a helper and loading the driver manager and driver again. One at most; a
// helper is never kept after an error, a deadline or a kill (its connection
// ends it), is used by one connection at a time, and ends with the process.
#include <memory>

#include "platform/process/helper_child.h"

namespace vestra::platform::odbc::detail {

// The kept helper, if one is there and still waits for a request; else a new one.
std::unique_ptr<process::HelperChild> take_helper();
// Keeps `helper`, whose connection closed cleanly; ends it when one is kept already.
void keep_helper(std::unique_ptr<process::HelperChild> helper);

}  // namespace vestra::platform::odbc::detail
