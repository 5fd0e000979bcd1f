#pragma once
// An account's volume quota entry, callable from other bodies as plain helpers.
// No step is trapped: an error reaches the caller.
#include "frame/call_context.h"

namespace vestra::accounts::quota {

using base::Variant;
using frame::CallContext;

// Adds the entry of `ftpuser` on the volume of `path` with limit and warning
// level `spacenum` MB.
Variant disknum(CallContext& call, Variant& ftpuser, Variant& path, Variant& spacenum);
// Sets the entry's limit and warning level.
Variant disknumedit(CallContext& call, Variant& ftpuser, Variant& path, Variant& spacenum);
// Removes the entry.
Variant disknumdel(CallContext& call, Variant& ftpuser, Variant& path);

}  // namespace vestra::accounts::quota
