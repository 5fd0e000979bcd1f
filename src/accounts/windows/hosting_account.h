#pragma once
// The hosting Windows account of a site or an FTP space, callable from other
// bodies as plain helpers (site creation, removal and restoration, FTP space,
// Windows users).
#include <string_view>

#include "frame/call_context.h"

namespace vestra::accounts::windows {

using base::Variant;
using frame::CallContext;

// Makes the account (password never expires, the hosting full name and
// description) and joins it to `usergroup`. 1; 0 when it could not be made. An
// existing account of the name keeps its password and texts and only joins.
Variant ftppas(CallContext& call, Variant& ftpuser, Variant& password, Variant& usergroup);
// Deletes the account: 1; 0 when it could not be deleted.
Variant ftppasdel(CallContext& call, Variant& ftpuser);
// Sets the account's password: 1; 0 when there is no such account.
Variant ftppasedit(CallContext& call, Variant& ftpuser, Variant& password);

enum class AccountKind {
    missing,  // no Windows account of that name
    hosting,  // its full name carries the hosting mark that ftppas writes
    other,    // a built-in or another account, or one that could not be read
};
// What the Windows account of that name is, so that callers delete or give a new
// password only to hosting accounts.
AccountKind account_kind(platform::machine::Machine& machine, std::string_view name);

}  // namespace vestra::accounts::windows
