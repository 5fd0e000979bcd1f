// The frame's own members: testconn and OpenURL.
#include "frame/bodies.h"
#include "frame/open_url.h"

namespace vestra::frame {
namespace {

// Reached only when the frame let the call run here: on the master that means
// bkwebip was empty (nothing sent), on a controlled server the check passed.
Variant testconn(CallContext& call) { return Variant(static_cast<int16_t>(call.build() == Build::master ? 0 : 1)); }

Variant OpenURL(CallContext& call, Variant& sUrl) {
    return Variant(open_url(call.machine(), base::to_text(sUrl)));
}

}  // namespace

VESTRA_BODY(testconn);
VESTRA_BODY(OpenURL);

}  // namespace vestra::frame
