// isapiadd and isapidel: the filters of one site.
#include "web/filters/filter_node.h"
#include "web/filters/load_order.h"
#include "frame/bodies.h"
#include "frame/component_path.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "web/sites/lookups.h"
#include "web/sites/site_number.h"

namespace vestra::web::filters {
namespace {

using base::Variant;
using frame::CallContext;
using platform::metabase::bind;
using platform::metabase::Node;

constexpr frame::ResultCode kNoFiltersNode{-701100, "the site's filters node is missing"};
constexpr frame::ResultCode kFilterNotListed{-233235, "the filter name is not in the site's FilterLoadOrder"};

// The site's filters node, or nothing when the site has none.
std::optional<Node> site_filters(CallContext& call, base::PendingError& error, const Variant& ifid) {
    const auto site = sites::site_number(ifid);
    if (!site) return std::nullopt;
    Node filters;
    if (!error.attempt([&] { filters = bind(call.machine(), sites::site_path(*site) + "/Filters"); }))
        return std::nullopt;
    return filters;
}

// A bare file name lies in the site root; anything with a "\" is a path already.
std::string dll_path(CallContext& call, base::PendingError& error, Variant& ifid, const std::string& isapipath) {
    if (isapipath.find('\\') != std::string::npos) return isapipath;
    std::string path;
    error.attempt([&] { path = base::to_text(sites::userpath(call, ifid)) + "\\" + isapipath; });
    return path;
}

// Whether the filter's file lies in a folder this call may open to everyone:
// the site's own root or the component folder. A file of another site, or of
// anything else on the machine, is never exposed through a filter of this one.
bool grantable(CallContext& call, base::PendingError& error, Variant& ifid, const std::string& path) {
    std::string root;
    error.attempt([&] { root = base::to_text(sites::userpath(call, ifid)); });
    if (platform::fs::resolves_within(root, path)) return true;
    std::string component;
    error.attempt([&] { component = frame::component_windows_path(call); });
    return !component.empty() && platform::fs::resolves_within(component, path);
}

// A filter only needs to be read, so everyone gets read rights on its file:
// modify rights on a DLL that the web service loads would let any local user
// replace it. Only an existing regular file (never through a link) in the site
// root or the component folder gets them: an inherited entry on a folder or
// drive root would open everything below it. Whether the entry was made does
// not stop the filter.
void grant_read(CallContext& call, base::PendingError& error, Variant& ifid, const std::string& path) {
    bool is_file = false;
    error.attempt([&] { is_file = platform::fs::file_exists(call.machine(), path); });
    if (!is_file || !grantable(call, error, ifid, path)) return;
    std::vector<Variant> args{Variant(path), Variant("Everyone"), Variant(int16_t{1})};
    error.attempt([&] { call.nested("setiiscacls", args); });
}

// Both members read the list, change it and write it back under one hold of the
// metabase, so that calls at once on one site all land.
Variant isapiadd(CallContext& call, Variant& ifid, Variant& isapiname, Variant& isapipath) {
    platform::metabase::Exclusive hold(call.machine());
    base::PendingError error;
    auto filters = site_filters(call, error, ifid);
    if (!filters) return base::code(kNoFiltersNode);
    std::string name, order;
    if (!error.attempt([&] { name = base::to_text(isapiname); }) || !filter_name_passes(name))
        return base::code(kFilterListed);
    if (!error.attempt([&] { order = filters->get("FilterLoadOrder").text(); })) return base::code(kFilterListed);
    if (listed(order, name)) return base::code(kFilterListed);
    const std::string path = dll_path(call, error, ifid, base::to_text(isapipath));
    grant_read(call, error, ifid, path);
    add_filter(*filters, error, order, name, path);
    return base::ok();
}

// The DLL and its rights entry stay.
Variant isapidel(CallContext& call, Variant& ifid, Variant& isapiname) {
    platform::metabase::Exclusive hold(call.machine());
    base::PendingError error;
    auto filters = site_filters(call, error, ifid);
    if (!filters) return base::code(kNoFiltersNode);
    std::string order;
    const std::string name = base::to_text(isapiname);
    if (!error.attempt([&] { order = filters->get("FilterLoadOrder").text(); }) || !listed(order, name))
        return base::code(kFilterNotListed);
    error.attempt([&] { filters->put("FilterLoadOrder", removed(order, name)); });
    error.attempt([&] { filters->set_info(); });
    // A name no node can have (listed before names were checked) leaves the list
    // only: as a node path it could name another node.
    if (filter_name_passes(name)) error.attempt([&] { filters->remove("IISFilter", name); });
    return base::ok();
}

}  // namespace

VESTRA_BODY(isapiadd);
VESTRA_BODY(isapidel);
VESTRA_RESULTS(isapiadd, kNoFiltersNode, kFilterListed);
VESTRA_RESULTS(isapidel, kNoFiltersNode, kFilterNotListed);

}  // namespace vestra::web::filters
