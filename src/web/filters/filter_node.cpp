/*
 * Registers a filter on a filters node. The name is appended to FilterLoadOrder and saved first;
 * then an IISFilter child of that name gets the DLL path, with the name as its description, and is
 * saved.
 */
#include "web/filters/filter_node.h"

#include "web/filters/load_order.h"

namespace vestra::web::filters {

void add_filter(platform::metabase::Node& filters, base::PendingError& error, std::string_view order,
                const std::string& name, const std::string& dll_path) {
    error.attempt([&] { filters.put("FilterLoadOrder", appended(order, name)); });
    error.attempt([&] { filters.set_info(); });
    platform::metabase::Node filter;
    error.attempt([&] { filter = filters.create("IISFilter", name); });
    error.attempt([&] { filter.put("FilterPath", dll_path); });
    error.attempt([&] { filter.put("FilterDescription", name); });
    error.attempt([&] { filter.set_info(); });
}

}  // namespace vestra::web::filters
