#pragma once
// The ASP.NET script maps: the extensions the framework handles, their flags,
// and the entry text that points one of them at a framework folder.
#include <span>
#include <string>
#include <string_view>

namespace vestra::platform::metabase {

struct ScriptExtension {
    std::string_view extension;  // with its leading "."
    int flags;                   // 1 script engine, 4 check that the file exists
};

std::span<const ScriptExtension> aspnet_extensions();

// extension + "," + framework folder + "\aspnet_isapi.dll," + flags + ",GET,HEAD,POST,DEBUG"
std::string aspnet_script_map(const ScriptExtension& entry, std::string_view framework_folder);

}  // namespace vestra::platform::metabase
