#pragma once
// The server figures, each Empty when its source cannot be read.
#include <string>

#include "base/variant.h"
#include "platform/machine/machine.h"
#include "frame/session.h"

namespace vestra::web::figures {

base::Variant os_caption(platform::machine::Machine& machine);     // winsystemver
base::Variant free_memory_mb(platform::machine::Machine& machine); // systemlcnum
base::Variant hours_up(platform::machine::Machine& machine);       // sysstatime

// The local summary line of a build.
std::string summary_line(platform::machine::Machine& machine, frame::Build build);

}  // namespace vestra::web::figures
