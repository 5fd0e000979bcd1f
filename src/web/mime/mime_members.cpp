// addhostmime, delhostmime: the MIME map of a site or one of its folders.
// Extensions are compared as exact text: ".HTM" and ".htm" are two entries. The
// map is read and written back under one hold of the metabase, so that two
// calls at once both land.
#include <algorithm>

#include "frame/bodies.h"
#include "web/settings_node/rules.h"
#include "web/sites/site_number.h"

namespace vestra::web::mime {
namespace {

using base::Variant;
using frame::CallContext;
using platform::metabase::bind;
using platform::metabase::MimeEntry;
using platform::metabase::MimeMap;
using platform::metabase::Node;

constexpr frame::ResultCode kPresent{-388789, "the extension is already in the MIME map"};
constexpr frame::ResultCode kAbsent{-388599, "the extension is not in the MIME map"};
constexpr frame::ResultCode kWriteFailed{-388565, "writing the MIME map failed"};

MimeMap read_map(Node& node) { return node.get_ex("MimeMap").mime_map(); }


// The node is found twice: once to look for the extension, once to write. A
// folder node is named and made an application only on the second binding.
Variant addhostmime(CallContext& call, Variant& ifid, Variant& dirname, Variant& fileext, Variant& filetype) {
    platform::metabase::Exclusive hold(call.machine());
    base::PendingError error;
    auto found = settings_node::find(call.machine(), error, settings_node::rules::addhostmime, ifid, dirname);
    if (found.code) return base::code(*found.code);
    const std::string extension = base::to_text(fileext);
    bool present = true;  // a map that cannot be read counts as holding it: nothing is written
    error.attempt([&] {
        const MimeMap map = read_map(found.node);
        present = std::any_of(map.begin(), map.end(), [&](const MimeEntry& e) { return e.extension == extension; });
    });
    if (present) return base::code(kPresent);
    found.node = {};

    const std::string site = *sites::site_number(ifid);
    const std::string folder = base::to_text(dirname);
    Node node;
    if (folder.empty()) {
        error.attempt([&] { node = bind(call.machine(), settings_node::root_path(site)); });
    } else {
        error.attempt([&] { node = bind(call.machine(), settings_node::folder_path(site, folder)); });
        error.attempt([&] { node.put("AppFriendlyName", folder); });
        error.attempt([&] { node.app_create(true); });
    }
    // A map that cannot be read is not replaced by the new entry alone.
    error.attempt([&] {
        MimeMap map = read_map(node);
        map.push_back({extension, base::to_text(filetype)});
        node.put_ex(platform::metabase::kUpdate, "MimeMap", map);
    });
    error.attempt([&] { node.set_info(); });
    return error.pending() ? base::code(kWriteFailed) : base::ok();
}

Variant delhostmime(CallContext& call, Variant& ifid, Variant& dirname, Variant& fileext) {
    platform::metabase::Exclusive hold(call.machine());
    base::PendingError error;
    auto found = settings_node::find(call.machine(), error, settings_node::rules::delhostmime, ifid, dirname);
    if (found.code) return base::code(*found.code);
    const std::string extension = base::to_text(fileext);
    MimeMap kept;
    bool removed = false;
    // A map that cannot be read holds no entries.
    error.attempt([&] {
        for (const MimeEntry& entry : read_map(found.node)) {
            if (entry.extension == extension) removed = true;
            else kept.push_back(entry);
        }
    });
    if (!removed) return base::code(kAbsent);
    error.attempt([&] { found.node.put_ex(platform::metabase::kUpdate, "MimeMap", kept); });
    error.attempt([&] { found.node.set_info(); });
    return error.pending() ? base::code(kWriteFailed) : base::ok();
}

}  // namespace

VESTRA_BODY(addhostmime);
VESTRA_BODY(delhostmime);
VESTRA_RESULTS(addhostmime, settings_node::rules::kSiteMissing, kPresent, kWriteFailed);
VESTRA_RESULTS(delhostmime, settings_node::rules::kSiteMissing, kAbsent, kWriteFailed);

}  // namespace vestra::web::mime
