#pragma once
// Host names mapped to sub-folders of a site, callable from other bodies.
#include "frame/call_context.h"

namespace vestra::web::domains {

// Removes every line of site `ifid` from SubDomain.ini: 1; -165323 when the map
// does not exist. A map that cannot be read raises and is left as it is.
base::Variant delfoldealldomain(frame::CallContext& call, base::Variant& ifid);

}  // namespace vestra::web::domains
