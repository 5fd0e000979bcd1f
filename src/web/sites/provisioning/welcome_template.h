#pragma once
// The welcome templates of the component folder (its "welcome" folder, one
// folder per template), copied into a new site's root.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::web::sites::provisioning {

// A template name is one plain folder name: not empty, no "\", "/" or ":", not
// "." or "..". Anything else would reach outside the welcome folder (".." is the
// component folder itself, with its access file).
bool template_name_passes(std::string_view webpage);

// Copies the contents of the template folder (host side) into the Windows folder
// `to` of the machine, made when missing, replacing files of the same name.
// Symbolic links and special files of the template are not copied. Stops at the
// first failure (what was copied stays) and raises it.
void copy_template(platform::machine::Machine& machine, const std::filesystem::path& from, const std::string& to);

}  // namespace vestra::web::sites::provisioning
