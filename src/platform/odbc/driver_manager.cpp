/*
 * Loads the driver manager and its installer library and fills a table with their function
 * pointers, which the connection code calls through instead of linking the symbols. driver_manager
 * keeps the table in a function-local static, so nothing is loaded until its first call. If
 * loading throws, the static stays unset and the next call tries again.
 */
#include "platform/odbc/driver_manager.h"

#include "platform/library/shared_library.h"

namespace vestra::platform::odbc::detail {
namespace {

DriverManager load(const std::string& file, const std::string& installer_file) {
    const library::SharedLibrary odbc(file);
    const library::SharedLibrary installer(installer_file);
    DriverManager api{};
    odbc.resolve("SQLAllocHandle", api.SQLAllocHandle);
    odbc.resolve("SQLConnect", api.SQLConnect);
    odbc.resolve("SQLDisconnect", api.SQLDisconnect);
    odbc.resolve("SQLDriverConnect", api.SQLDriverConnect);
    odbc.resolve("SQLDriverConnectW", api.SQLDriverConnectW);
    odbc.resolve("SQLExecDirect", api.SQLExecDirect);
    odbc.resolve("SQLFetch", api.SQLFetch);
    odbc.resolve("SQLFreeHandle", api.SQLFreeHandle);
    odbc.resolve("SQLGetData", api.SQLGetData);
    odbc.resolve("SQLGetDiagRec", api.SQLGetDiagRec);
    odbc.resolve("SQLMoreResults", api.SQLMoreResults);
    odbc.resolve("SQLSetConnectAttr", api.SQLSetConnectAttr);
    odbc.resolve("SQLSetEnvAttr", api.SQLSetEnvAttr);
    odbc.resolve("SQLSetStmtAttr", api.SQLSetStmtAttr);
    // This one comes from the installer library, not the driver manager: profile_string hands it
    // every read it does not answer itself.
    installer.resolve("SQLGetPrivateProfileString", api.SQLGetPrivateProfileString);
    return api;
}

}  // namespace

const DriverManager& driver_manager() {
    static const DriverManager odbc = load(VESTRA_ODBC_SONAME, VESTRA_ODBCINST_SONAME);
    return odbc;
}

}  // namespace vestra::platform::odbc::detail
