/*
 * Holds the fixed list of extensions that ASP.NET handles, with their flags. It also builds the
 * script-map entry that sends one of them to aspnet_isapi.dll in a given framework folder.
 */
#include "platform/metabase/script_maps.h"

#include <array>

namespace vestra::platform::metabase {

std::span<const ScriptExtension> aspnet_extensions() {
    // The table is static constexpr, so the span returned below never dangles.
    static constexpr std::array<ScriptExtension, 18> table = {{
        {".asax", 5}, {".ascx", 5}, {".ashx", 1}, {".asmx", 1}, {".aspx", 1}, {".axd", 1},
        {".vsdisco", 1}, {".rem", 1}, {".soap", 1}, {".config", 5}, {".cs", 5}, {".csproj", 5},
        {".vb", 5}, {".vbproj", 5}, {".webinfo", 5}, {".licx", 5}, {".resx", 5}, {".resources", 5},
    }};
    return table;
}

std::string aspnet_script_map(const ScriptExtension& entry, std::string_view framework_folder) {
    // For example, {".aspx", 1} with folder "C:\F" gives
    // ".aspx,C:\F\aspnet_isapi.dll,1,GET,HEAD,POST,DEBUG". Flags of 5 combine 1 and 4.
    return std::string(entry.extension) + "," + std::string(framework_folder) + "\\aspnet_isapi.dll," +
           std::to_string(entry.flags) + ",GET,HEAD,POST,DEBUG";
}

}  // namespace vestra::platform::metabase
