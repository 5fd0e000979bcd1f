#pragma once
// Inside the odbc layer: unixODBC's driver manager and its installer library,
// opened when the first connection opens (platform/library/shared_library.h), so that the many calls
// that never reach a database do not load it.
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <odbcinst.h>

namespace vestra::platform::odbc::detail {

// The functions the connections call, under their own names.
struct DriverManager {
    decltype(&::SQLAllocHandle) SQLAllocHandle;
    decltype(&::SQLConnect) SQLConnect;
    decltype(&::SQLDisconnect) SQLDisconnect;
    decltype(&::SQLDriverConnect) SQLDriverConnect;
    decltype(&::SQLDriverConnectW) SQLDriverConnectW;
    decltype(&::SQLExecDirect) SQLExecDirect;
    decltype(&::SQLFetch) SQLFetch;
    decltype(&::SQLFreeHandle) SQLFreeHandle;
    decltype(&::SQLGetData) SQLGetData;
    decltype(&::SQLGetDiagRec) SQLGetDiagRec;
    decltype(&::SQLMoreResults) SQLMoreResults;
    decltype(&::SQLSetConnectAttr) SQLSetConnectAttr;
    decltype(&::SQLSetEnvAttr) SQLSetEnvAttr;
    decltype(&::SQLSetStmtAttr) SQLSetStmtAttr;
    // The installer library's own, which the drivers read their settings with.
    decltype(&::SQLGetPrivateProfileString) SQLGetPrivateProfileString;
};

// Opened once per process; raises base::Error(library::module_not_found) when it
// cannot be loaded (the next call tries again).
const DriverManager& driver_manager();

}  // namespace vestra::platform::odbc::detail
