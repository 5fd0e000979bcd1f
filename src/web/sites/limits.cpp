// iisnummax, iisnetwora and their public forms siteiisnum, sitedkmax.
#include "web/sites/limits.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "base/number.h"
#include "base/pending_error.h"
#include "platform/metabase/metabase.h"
#include "frame/bodies.h"
#include "web/sites/site_number.h"

namespace vestra::web::sites {
namespace {

namespace metabase = platform::metabase;

const Variant kFailed{int16_t{0}};
constexpr int32_t kNoLimit = -1;

// A number as the 32-bit property takes it (halves to even, as the script host
// rounds); nullopt when it is no number or does not fit.
std::optional<int32_t> limit_of(std::optional<double> n) {
    if (!n || !std::isfinite(*n)) return std::nullopt;
    const double whole = std::nearbyint(*n);
    if (whole < INT32_MIN || whole > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(whole);
}

// Binds the site, puts the limit (nullopt: the put fails) and saves.
Variant set_limit(CallContext& call, const Variant& ifid, const char* property, std::optional<int32_t> value) {
    const auto number = site_number(ifid);
    if (!number) return kFailed;
    base::PendingError error;
    std::optional<metabase::Node> site;
    error.attempt([&] { site = metabase::bind(call.machine(), site_path(*number)); });
    error.attempt([&] {
        if (!value) throw base::Error(metabase::errors::cannot_convert, "the limit is not a 32-bit number");
        site.value().put(property, *value);
    });
    error.attempt([&] { site.value().set_info(); });
    return error.pending() ? kFailed : base::ok();
}

}  // namespace

Variant iisnummax(CallContext& call, Variant& ifid, Variant& iisnum) {
    const auto n = base::number_of(iisnum);
    return set_limit(call, ifid, "MaxConnections", n && *n == 0 ? std::optional(kNoLimit) : limit_of(n));
}

Variant iisnetwora(CallContext& call, Variant& ifid, Variant& maxnum) {
    const auto n = base::number_of(maxnum);
    if (n && *n == 0) return set_limit(call, ifid, "MaxBandwidth", kNoLimit);
    // KB to bytes; a product that does not fit the 32-bit property is refused
    // before anything is touched.
    const auto bytes = limit_of(n ? std::optional(*n * 1024.0) : std::nullopt);
    if (!bytes) return kFailed;
    return set_limit(call, ifid, "MaxBandwidth", bytes);
}

namespace {

Variant siteiisnum(CallContext& call, Variant& ifid, Variant& iisnum) { return iisnummax(call, ifid, iisnum); }
Variant sitedkmax(CallContext& call, Variant& ifid, Variant& maxnum) { return iisnetwora(call, ifid, maxnum); }

}  // namespace

VESTRA_BODY(iisnummax);
VESTRA_BODY(iisnetwora);
VESTRA_BODY(siteiisnum);
VESTRA_BODY(sitedkmax);

}  // namespace vestra::web::sites
