#pragma once
// The two lookups the whole system rests on, callable from other bodies as plain
// helpers: the site account and the site root of a site number.
#include "frame/call_context.h"

namespace vestra::web::sites {

using base::Variant;
using frame::CallContext;

// The site's AnonymousUserName as text; the text "0" when the site is missing;
// Empty when the property cannot be read.
Variant username(CallContext& call, Variant& ifid);
// The Path of the site's ROOT as text; "0" when the site is missing; Empty when
// the root or its Path cannot be read.
Variant userpath(CallContext& call, Variant& ifid);

}  // namespace vestra::web::sites
