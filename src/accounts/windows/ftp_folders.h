#pragma once
// The IIS FTP folder of a hosting account, callable from other bodies as plain
// helpers.
#include "frame/call_context.h"

namespace vestra::accounts::windows {

using base::Variant;
using frame::CallContext;

// The virtual folder `ftpuser` under the root of IIS FTP site `ftpid`, pointing at
// `path` + "\" + `ftpuser`: 1; 0 when it could not be made.
Variant ftpcreat(CallContext& call, Variant& ftpid, Variant& ftpuser, Variant& path);
// Removes that virtual folder: 1; 0 when it could not be removed.
Variant ftpdel(CallContext& call, Variant& ftpid, Variant& ftpuser);

}  // namespace vestra::accounts::windows
