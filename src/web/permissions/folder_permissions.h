#pragma once
// Folder permissions of hosting accounts, callable from other bodies as plain
// helpers (site creation and restoration, FTP space creation).
#include "frame/call_context.h"

namespace vestra::web::permissions {

using base::Variant;
using frame::CallContext;

// Appends one allow entry, inherited by files and folders, for the account
// (`domain`, `ftpuser`) at rights level `csnum` to the DACL of the folder `path`.
// 1; 0 when the folder's security descriptor cannot be read. Every call appends
// one more entry.
Variant vestraiisCacls(CallContext& call, Variant& path, Variant& ftpuser, Variant& domain, Variant& csnum);
// The same on the account's home folder `path` + "\" + `ftpuser`.
Variant iisCacls(CallContext& call, Variant& path, Variant& ftpuser, Variant& domain, Variant& csnum);

}  // namespace vestra::web::permissions
