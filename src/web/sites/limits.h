#pragma once
// The connection and bandwidth limits of a site, callable from other bodies.
#include "frame/call_context.h"

namespace vestra::web::sites {

using base::Variant;
using frame::CallContext;

// MaxConnections = iisnum (0: -1, no limit); 1, or 0 when any step failed.
Variant iisnummax(CallContext& call, Variant& ifid, Variant& iisnum);
// MaxBandwidth = maxnum x 1024 (0: -1, no limit); 1, or 0 when any step failed.
Variant iisnetwora(CallContext& call, Variant& ifid, Variant& maxnum);

}  // namespace vestra::web::sites
