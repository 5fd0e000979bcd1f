// The filters node of a site, and filters of the whole web service.
#include "web/filters/filter_node.h"
#include "web/filters/filters.h"
#include "web/filters/load_order.h"
#include "frame/bodies.h"
#include "web/sites/site_number.h"

namespace vestra::web::filters {

using base::Variant;
using platform::metabase::bind;
using platform::metabase::Node;

Variant create_site_filters_node(platform::machine::Machine& machine, const Variant& ifid) {
    // A value that gives no site number returns 1 with nothing made.
    const auto site = sites::site_number(ifid);
    if (!site) return base::ok();
    base::PendingError error;
    Node filters;
    // Failures of binding, creating or saving stay in error, so the result is 1 either way.
    error.attempt([&] { filters = bind(machine, sites::site_path(*site)).create("IIsFilters", "Filters"); });
    error.attempt([&] { filters.set_info(); });
    return base::ok();
}

Variant add_service_filter(platform::machine::Machine& machine, const Variant& isapiname, const Variant& isapipath) {
    // The hold lasts from the read of FilterLoadOrder through the write, so the check and the
    // append see one list.
    platform::metabase::Exclusive hold(machine);
    base::PendingError error;
    Node filters;
    std::string name, order;
    // A name that cannot be read as text, or that fails filter_name_passes, also gives -211235.
    if (!error.attempt([&] { name = base::to_text(isapiname); }) || !filter_name_passes(name))
        return base::code(kFilterListed);
    if (!error.attempt([&] {
            filters = bind(machine, "IIS://127.0.0.1/w3svc/Filters");
            // A failed bind or read returns before anything is written.
            order = filters.get("FilterLoadOrder").text();
        }))
        return base::code(kFilterListed);
    if (listed(order, name)) return base::code(kFilterListed);
    // Once the checks pass, failures of later steps stay in error and the result is still 1.
    add_filter(filters, error, order, name, base::to_text(isapipath));
    return base::ok();
}

namespace {

// The two bodies pass their arguments on to the helpers that provisioning calls directly.
Variant createiisisapi(frame::CallContext& call, Variant& ifid) { return create_site_filters_node(call.machine(), ifid); }

Variant siteisapiadd(frame::CallContext& call, Variant& isapiname, Variant& isapipath) {
    return add_service_filter(call.machine(), isapiname, isapipath);
}

}  // namespace

VESTRA_BODY(createiisisapi);
VESTRA_BODY(siteisapiadd);
VESTRA_RESULTS(siteisapiadd, kFilterListed);

}  // namespace vestra::web::filters
