#pragma once
// One member call: the frame of the build for framed members (forward on the
// master when `bkwebip` is given, the access check on a controlled server), then
// the local body.
#include <span>
#include <string_view>
#include <vector>

#include "base/variant.h"
#include "frame/session.h"

namespace vestra::frame {

using base::Variant;

// Frame arguments: bkwebip, bkpass, webfiletype, bkport on the master; serverip,
// serverpass on a controlled server.
size_t frame_arg_count(Build build);

// `own` are the member's own arguments (by reference), `frame` its frame
// arguments (empty for helpers), `params` the names of the own parameters (for
// messages).
Variant run_member(Session& session, std::string_view name, bool framed, std::span<Variant> own,
                   std::span<const Variant> frame, std::span<const std::string_view> params = {});

}  // namespace vestra::frame
