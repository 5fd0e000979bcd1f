// Running a pool: start, stop, recycle, and its restart times.
#include "base/item_list.h"
#include "base/number.h"
#include "base/pending_error.h"
#include "platform/metabase/metabase.h"
#include "frame/bodies.h"
#include "web/pools/pool_node.h"

namespace vestra::web::pools {
namespace {

using base::Variant;
using frame::CallContext;
using platform::metabase::bind;
using platform::metabase::Node;

constexpr frame::ResultCode kRecyclePoolMissing{-101205, "the application pool is missing"};

// The pool node, or nothing when the name binds no pool.
std::optional<Node> bind_pool(CallContext& call, base::PendingError& error, const Variant& appname) {
    const auto name = pool_name(appname);
    if (!name) return std::nullopt;
    Node pool;
    if (!error.attempt([&] { pool = bind(call.machine(), pool_path(*name)); })) return std::nullopt;
    return pool;
}

// A start or stop that fails is not reported.
Variant iisappstate(CallContext& call, Variant& appname, Variant& num) {
    base::PendingError error;
    auto pool = bind_pool(call, error, appname);
    if (!pool) return base::code(kPoolMissing);
    if (base::equals_number(num, 1)) error.attempt([&] { pool->start(); });
    else if (base::equals_number(num, 0)) error.attempt([&] { pool->stop(); });
    return base::ok();
}

Variant iisapprecycle(CallContext& call, Variant& appname) {
    base::PendingError error;
    auto pool = bind_pool(call, error, appname);
    if (!pool) return base::code(kRecyclePoolMissing);
    error.attempt([&] { pool->recycle(); });
    return base::ok();
}

Variant appretime(CallContext& call, Variant& appname, Variant& retime) {
    base::PendingError error;
    auto pool = bind_pool(call, error, appname);
    if (!pool) return base::code(kPoolMissing);
    // A text without "|" names no time, so it clears the schedule.
    error.attempt([&] { pool->put("PeriodicRestartSchedule", base::item_list(base::to_text(retime))); });
    error.attempt([&] { pool->set_info(); });
    return base::ok();
}

}  // namespace

VESTRA_BODY(iisappstate);
VESTRA_BODY(iisapprecycle);
VESTRA_BODY(appretime);
VESTRA_RESULTS(iisappstate, kPoolMissing);
VESTRA_RESULTS(iisapprecycle, kRecyclePoolMissing);
VESTRA_RESULTS(appretime, kPoolMissing);

}  // namespace vestra::web::pools
