// listdomain, listalldomain, AddDomain, deldomain: the host names of a site.
#include <optional>

#include "base/number.h"
#include "base/pending_error.h"
#include "platform/metabase/metabase.h"
#include "web/domains/bindings.h"
#include "frame/bodies.h"
#include "web/sites/result_codes.h"
#include "web/sites/name_checks.h"
#include "web/sites/site_number.h"

namespace vestra::web::domains {
namespace {

namespace metabase = platform::metabase;
using base::Variant;
using frame::CallContext;

// The two list members answer this for a site that is not a number or does not bind.
constexpr frame::ResultCode kListMissing{-701100, "the site is missing"};
using sites::kSiteMissing;
constexpr frame::ResultCode kBindingExists{-601101, "the site already has this binding"};

// The site node bound by its path; nullopt when it does not bind.
std::optional<metabase::Node> site_node(CallContext& call, const Variant& ifid) {
    // A value that is not a site number fails before any bind. A bind that raises is held by the
    // PendingError and also gives nullopt.
    const auto number = sites::site_number(ifid);
    if (!number) return std::nullopt;
    base::PendingError error;
    std::optional<metabase::Node> site;
    error.attempt([&] { site = metabase::bind(call.machine(), sites::site_path(*number)); });
    return site;
}

// ServerBindings; nullopt when it cannot be read, so that no later step writes
// a list that lost the bindings it could not read.
std::optional<metabase::List> bindings_of(metabase::Node& site) {
    base::PendingError error;
    std::optional<metabase::List> list;
    error.attempt([&] { list = site.get("ServerBindings").list(); });
    return list;
}

// The put and set_info are attempted separately, so write errors are held here and the members
// still answer ok.
void write_bindings(metabase::Node& site, const metabase::List& list) {
    base::PendingError error;
    error.attempt([&] { site.put("ServerBindings", list); });
    error.attempt([&] { site.set_info(); });
}

// Empty text or the number 1 asks for host names only; any other value asks for whole bindings.
bool host_names_only(const Variant& ynipprot) {
    return base::to_text(ynipprot).empty() || base::equals_number(ynipprot, 1);
}

Variant listdomain(CallContext& call, Variant& ifid, Variant& ynipprot) {
    auto site = site_node(call, ifid);
    if (!site) return base::code(kListMissing);
    base::Array result;
    const bool hosts = host_names_only(ynipprot);
    for (const std::string& binding : bindings_of(*site).value_or(metabase::List{}))
        result.emplace_back(hosts ? host_part(binding).value_or("") : binding);
    return Variant(std::move(result));
}

Variant listalldomain(CallContext& call, Variant& ifid, Variant& ynipprot) {
    auto site = site_node(call, ifid);
    if (!site) return base::code(kListMissing);
    std::string result;
    const bool hosts = host_names_only(ynipprot);
    // Unlike listdomain, host mode skips bindings that have no host part. Each entry is preceded
    // by "|", so two hosts give "|a.com|b.com", and no entries give an empty Variant.
    for (const std::string& binding : bindings_of(*site).value_or(metabase::List{})) {
        if (!hosts) {
            result += "|" + binding;
        } else if (const auto host = host_part(binding)) {
            result += "|" + *host;
        }
    }
    return result.empty() ? Variant() : Variant(result);
}

// AddDomain and deldomain read the bindings and write them back under one hold
// of the metabase, so that two calls at once both land.
Variant AddDomain(CallContext& call, Variant& ifid, Variant& idip, Variant& webport, Variant& domain) {
    // Both inputs are checked before the hold is taken, so a bad name or address answers kBadName
    // without touching the metabase.
    if (!sites::host_name_passes(domain) || !binding_address_passes(idip, webport)) return base::code(sites::kBadName);
    metabase::Exclusive hold(call.machine());
    auto site = site_node(call, ifid);
    if (!site) return base::code(kSiteMissing);
    base::PendingError error;
    std::string binding;
    error.attempt([&] { binding = make_binding(idip, webport, base::to_text(domain)); });
    auto list = bindings_of(*site);
    if (!list || error.pending()) return base::ok();
    // Only an exact text match counts; the same host with another address or port is added as a
    // new binding.
    for (const std::string& old : *list)
        if (old == binding) return base::code(kBindingExists);
    // The new binding goes after the old ones, and the whole list is written back.
    list->push_back(binding);
    write_bindings(*site, *list);
    return base::ok();
}

Variant deldomain(CallContext& call, Variant& ifid, Variant& domain) {
    metabase::Exclusive hold(call.machine());
    auto site = site_node(call, ifid);
    if (!site) return base::code(kSiteMissing);
    base::PendingError error;
    std::string host;
    error.attempt([&] { host = base::to_text(domain); });
    const auto list = bindings_of(*site);
    if (!list || error.pending()) return base::ok();
    metabase::List kept;
    for (const std::string& binding : *list)
        if (host_part(binding).value_or("") != host) kept.push_back(binding);
    // The list is written back even when nothing matched.
    write_bindings(*site, kept);
    return base::ok();
}

}  // namespace

VESTRA_BODY(listdomain);
VESTRA_BODY(listalldomain);
VESTRA_BODY(AddDomain);
VESTRA_BODY(deldomain);
VESTRA_RESULTS(listdomain, kListMissing);
VESTRA_RESULTS(listalldomain, kListMissing);
VESTRA_RESULTS(AddDomain, sites::kBadName, kSiteMissing, kBindingExists);
VESTRA_RESULTS(deldomain, kSiteMissing);

}  // namespace vestra::web::domains
