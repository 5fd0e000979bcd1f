// Apart from the connections, so that the session helper links no machine.
#include "platform/odbc/connection.h"

namespace vestra::platform::odbc {

Error::Error(std::string_view call, std::string sqlstate, int native)
    : base::Error(base::errors::unspecified,
                  "ODBC " + std::string(call) + " failed (SQLSTATE " + (sqlstate.empty() ? "none" : sqlstate) +
                      ", native error " + std::to_string(native) + ")"),
      call_(call),
      sqlstate_(std::move(sqlstate)),
      native_(native) {}

}  // namespace vestra::platform::odbc
