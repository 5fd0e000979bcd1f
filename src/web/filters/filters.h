#pragma once
// ISAPI filters of the whole web service and of single sites: the helpers that
// site provisioning and host-name mapping call directly (no frame).
#include "base/variant.h"
#include "platform/machine/machine.h"

namespace vestra::web::filters {

// createiisisapi: gives the site its filters node. Always 1: a missing site, or
// one that has the node already, changes nothing.
base::Variant create_site_filters_node(platform::machine::Machine& machine, const base::Variant& ifid);

// siteisapiadd: installs a filter for the whole web service. 1, or -211235 when
// the name is listed already, is no name the list can hold, or the service's
// list cannot be read. Takes the metabase hold while it reads and writes the list.
base::Variant add_service_filter(platform::machine::Machine& machine, const base::Variant& isapiname,
                                 const base::Variant& isapipath);

}  // namespace vestra::web::filters
