#pragma once
// Calls a member without frame (a helper: ftppas, delTree, disknum, ...) by its
// name, the way the dispatcher runs it for the panel: no frame, no access check.
// The arguments are the helper's own, by reference. A helper that raises, or
// that has no body on this build, raises to the caller.
#include <string_view>
#include <vector>

#include "frame/call_context.h"

namespace vestra::web::sites::provisioning {

base::Variant call_helper(frame::CallContext& call, std::string_view name, std::vector<base::Variant> args);

// True when a helper's or nested operation's result is the success value 1.
bool is_one(const base::Variant& result);

}  // namespace vestra::web::sites::provisioning
