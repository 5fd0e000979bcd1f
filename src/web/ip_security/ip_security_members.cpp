// hostipsec: the IP address restrictions of a site or one of its folders.
#include "base/item_list.h"
#include "base/number.h"
#include "frame/bodies.h"
#include "web/settings_node/rules.h"

namespace vestra::web::ip_security {
namespace {

using base::Variant;
using frame::CallContext;
using platform::metabase::IpSecurity;
using platform::metabase::List;

constexpr frame::ResultCode kWriteFailed{-328525, "writing the IP restrictions failed"};

// Addresses as items; a text without "|" is one address, the empty text none.
List addresses(const std::string& ip) {
    if (ip.empty()) return {};
    if (ip.find('|') == std::string::npos) return {ip};
    return base::item_list(ip);
}

// secnum 1: admit all but `IP`; 0: refuse all but `IP`; any other number changes
// nothing. The list of the other mode keeps its entries.
Variant hostipsec(CallContext& call, Variant& ifid, Variant& dirname, Variant& IP, Variant& secnum) {
    // Read and put back under one hold: a call at once for the other list keeps its change.
    platform::metabase::Exclusive hold(call.machine());
    base::PendingError error;
    auto found = settings_node::find(call.machine(), error, settings_node::rules::hostipsec, ifid, dirname);
    if (found.code) return base::code(*found.code);
    const List list = addresses(base::to_text(IP));
    // Restrictions that cannot be read are not replaced by a default object.
    error.attempt([&] {
        IpSecurity security = found.node.get("IPSecurity").ip_security();
        if (base::equals_number(secnum, 1)) {
            security.grant_by_default = true;
            security.ip_deny = list;
        } else if (base::equals_number(secnum, 0)) {
            security.grant_by_default = false;
            security.ip_grant = list;
        }
        found.node.put("IPSecurity", security);
    });
    error.attempt([&] { found.node.set_info(); });
    return error.pending() ? base::code(kWriteFailed) : base::ok();
}

}  // namespace

VESTRA_BODY(hostipsec);
VESTRA_RESULTS(hostipsec, settings_node::rules::kSiteMissing, kWriteFailed);

}  // namespace vestra::web::ip_security
