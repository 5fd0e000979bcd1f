/*
 * Both paths come from the build-time VESTRA_ODBC_REGISTRY_DIR, and the helper program lies in
 * that folder.
 */
#include "platform/odbc/driver_registry.h"

namespace vestra::platform::odbc {

std::string driver_registry_folder() { return VESTRA_ODBC_REGISTRY_DIR; }

std::string session_program() { return VESTRA_ODBC_REGISTRY_DIR "/vestra-odbc-session"; }

}  // namespace vestra::platform::odbc
