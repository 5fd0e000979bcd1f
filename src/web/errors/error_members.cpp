// seterr: the custom error pages of a site or one of its folders.
#include "frame/bodies.h"
#include "platform/fs/paths.h"
#include "web/errors/error_pages.h"
#include "web/settings_node/rules.h"
#include "web/sites/lookups.h"
#include "web/sites/name_checks.h"

namespace vestra::web::errors {
namespace {

using base::Variant;
using frame::CallContext;

// The component folder's default pages, as a Windows path when the folder lies
// on one of the machine's drives.
std::string default_page_folder(CallContext& call) {
    const auto folder = call.component_folder() / "siteerrorlist";
    const auto windows = platform::fs::windows_path_of(call.machine(), folder);
    return (windows ? *windows : folder.string()) + "\\";
}

// Custom pages are taken below the site root even for a folder's list.
Variant seterr(CallContext& call, Variant& ifid, Variant& dirname, Variant& err400, Variant& err401,
               Variant& err403, Variant& err404, Variant& err500) {
    base::PendingError error;
    GroupPages pages;
    const Variant* arguments[] = {&err400, &err401, &err403, &err404, &err500};
    for (size_t group = 0; group < pages.size(); ++group) {
        std::optional<std::string> page;
        if (!error.attempt([&] { page = sites::relative_field(base::to_text(*arguments[group])); }) || !page)
            return base::code(sites::kBadName);
        pages[group] = std::move(*page);
    }
    std::string site_root;
    error.attempt([&] { site_root = base::to_text(sites::userpath(call, ifid)); });

    auto found = settings_node::find(call.machine(), error, settings_node::rules::seterr, ifid, dirname);
    if (found.code) return base::code(*found.code);
    const auto rows = error_rows(default_page_folder(call), site_root, pages);
    error.attempt([&] { found.node.put("HttpErrors", rows); });
    error.attempt([&] { found.node.set_info(); });
    return base::ok();
}

}  // namespace

VESTRA_BODY(seterr);

}  // namespace vestra::web::errors
