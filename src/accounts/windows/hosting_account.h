#pragma once
// The account helpers other subsystems call: delete a local account, set a local
// account's password (1 when done, 0 when the account could not be reached).
#include "frame/call_context.h"

namespace vestra::accounts::windows {

base::Variant ftppasdel(frame::CallContext& call, base::Variant& ftpuser);
base::Variant ftppasedit(frame::CallContext& call, base::Variant& ftpuser, base::Variant& password);

}  // namespace vestra::accounts::windows
