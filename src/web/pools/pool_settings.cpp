#include "web/pools/pool_settings.h"

#include <cmath>
#include <optional>

#include "base/error.h"
#include "base/number.h"

namespace vestra::web::pools {
namespace {

// A setting that is given as a number or its decimal text; an empty one is not.
std::optional<double> given_number(const base::Variant& value) {
    if (value.is_empty()) return std::nullopt;
    return base::number_of(value);
}

// A 32-bit property from a number that may hold a fraction (rounded half to even).
int32_t whole_32(double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= INT32_MIN && rounded <= INT32_MAX)) throw base::Error(base::errors::overflow, "Overflow");
    return static_cast<int32_t>(rounded);
}

// The AppPoolIdentityType of a pool identity kind.
int32_t identity_type(const base::Variant& apptype) {
    const auto kind = given_number(apptype);
    if (kind == 2) return 1;  // local service
    if (kind == 3) return 0;  // local system
    if (kind == 4) return 3;  // the given account
    return 2;                 // network service, also for 1 and anything unknown
}

}  // namespace

void apply_identity(platform::metabase::Node& pool, base::PendingError& error, const PoolSettings& settings,
                    AccountWrite accounts) {
    const int32_t type = identity_type(settings.apptype);
    if (type == 3) {
        const std::string user = base::to_text(settings.ftpuser);
        const std::string password = base::to_text(settings.password);
        const bool write_user = !user.empty() && (accounts == AccountWrite::name_then_password || !password.empty());
        if (write_user) {
            error.attempt([&] { pool.put("WAMUserName", user); });
            if (!password.empty()) error.attempt([&] { pool.put("WAMUserPass", password); });
        }
    }
    error.attempt([&] { pool.put("AppPoolIdentityType", type); });
}

void apply_cpu(platform::metabase::Node& pool, base::PendingError& error, const PoolSettings& settings) {
    // The limit is kept in thousandths of a percent.
    if (const auto percent = given_number(settings.cpubfb))
        error.attempt([&] { pool.put("CPULimit", whole_32(*percent * 1000)); });
    if (const auto interval = given_number(settings.cputime))
        error.attempt([&] { pool.put("CPUResetInterval", whole_32(*interval)); });
    const auto action = given_number(settings.cpucs);
    if (action == 0 || action == 1) error.attempt([&] { pool.put("CPUAction", static_cast<int32_t>(*action)); });
}

}  // namespace vestra::web::pools
