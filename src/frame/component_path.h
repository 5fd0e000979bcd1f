#pragma once
// The component folder as the machine names it, for what IIS or a grant must find
// on the machine (error pages, the domain filter).
#include <string>

#include "frame/call_context.h"

namespace vestra::frame {

// "C:\vestra": the Windows path of the component folder on one of the machine's
// drives (links on the host side resolved). Raises a clear error when the module
// was loaded from elsewhere on the host: a host path in the metabase would name
// nothing on the machine.
std::string component_windows_path(CallContext& call);

}  // namespace vestra::frame
