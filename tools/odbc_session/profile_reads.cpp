// The installer library's SQLGetPrivateProfileString, defined in this program
// and exported from it (see CMakeLists.txt), so that the drivers it loads read
// their data source through platform/odbc/source_profile.h: from memory, not a
// file opened and parsed for each key.
#include <odbcinst.h>

#include "platform/odbc/source_profile.h"

extern "C" __attribute__((visibility("default"))) int SQLGetPrivateProfileString(LPCSTR section, LPCSTR key,
                                                                               LPCSTR fallback, LPSTR out, int size,
                                                                               LPCSTR file) {
    return vestra::platform::odbc::detail::profile_string(section, key, fallback, out, size, file);
}
