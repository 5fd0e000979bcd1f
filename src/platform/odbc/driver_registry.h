#pragma once
// Where the drivers are registered under the names the operations use
// ("MySQL ODBC 5.1 Driver", "sql server"): the folder of the project's
// odbcinst.ini, written by the build with the paths of the installed drivers;
// and the session helper that does a connection's driver work beside it.
#include <string>

namespace vestra::platform::odbc {

std::string driver_registry_folder();
std::string session_program();

}  // namespace vestra::platform::odbc
