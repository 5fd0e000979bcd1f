// username, userpath and the public webpath.
#include "web/sites/lookups.h"

#include "base/pending_error.h"
#include "platform/metabase/metabase.h"
#include "frame/bodies.h"
#include "web/sites/site_number.h"

namespace vestra::web::sites {
namespace {

namespace metabase = platform::metabase;

const Variant kMissing{"0"};

// The site node, found as the web service's child; nullopt when missing.
std::optional<metabase::Node> site_node(CallContext& call, const Variant& ifid) {
    const auto number = site_number(ifid);
    if (!number) return std::nullopt;
    base::PendingError error;
    std::optional<metabase::Node> site;
    error.attempt([&] {
        site = metabase::bind(call.machine(), "IIS://127.0.0.1/W3SVC").get_object("IIsWebServer", *number);
    });
    return error.pending() ? std::nullopt : site;
}

}  // namespace

Variant username(CallContext& call, Variant& ifid) {
    auto site = site_node(call, ifid);
    if (!site) return kMissing;
    Variant result;
    base::PendingError error;
    error.attempt([&] { result = Variant(site->get("AnonymousUserName").text()); });
    return result;
}

Variant userpath(CallContext& call, Variant& ifid) {
    auto site = site_node(call, ifid);
    if (!site) return kMissing;
    Variant result;
    base::PendingError error;
    error.attempt([&] { result = Variant(site->get_object("IIsWebVirtualDir", "ROOT").get("Path").text()); });
    return result;
}

namespace {

Variant webpath(CallContext& call, Variant& ifid) { return userpath(call, ifid); }

}  // namespace

VESTRA_BODY(username);
VESTRA_BODY(userpath);
VESTRA_BODY(webpath);

}  // namespace vestra::web::sites
