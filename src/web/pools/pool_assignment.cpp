// iisapp: puts a site, or one of its folders, into an application pool.
#include "frame/bodies.h"
#include "web/settings_node/rules.h"

namespace vestra::web::pools {
namespace {

using base::Variant;
using frame::CallContext;

// The pool is named as given: neither its existence nor a name is required.
// Failures after the node step are not reported.
Variant iisapp(CallContext& call, Variant& ifid, Variant& dirname, Variant& iissapp) {
    base::PendingError error;
    auto found = settings_node::find(call.machine(), error, settings_node::rules::iisapp, ifid, dirname);
    if (found.code) return base::code(*found.code);
    error.attempt([&] { found.node.put("AppPoolID", base::to_text(iissapp)); });
    error.attempt([&] { found.node.set_info(); });
    return base::ok();
}

}  // namespace

VESTRA_BODY(iisapp);
VESTRA_RESULTS(iisapp, settings_node::rules::kSiteMissing);

}  // namespace vestra::web::pools
