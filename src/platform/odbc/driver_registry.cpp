#include "platform/odbc/driver_registry.h"

namespace vestra::platform::odbc {

std::string driver_registry_folder() { return VESTRA_ODBC_REGISTRY_DIR; }

}  // namespace vestra::platform::odbc
