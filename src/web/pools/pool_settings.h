#pragma once
// What creatiisapp and editiisapp write on a pool: its identity and its CPU limits.
#include "base/pending_error.h"
#include "base/variant.h"
#include "platform/metabase/metabase.h"

namespace vestra::web::pools {

// How a given account of identity kind 4 is written.
enum class AccountWrite {
    both_or_none,  // name and password only together (a new pool)
    name_then_password,  // the name alone keeps the stored password (an existing pool)
};

struct PoolSettings {
    const base::Variant& cpubfb;
    const base::Variant& cputime;
    const base::Variant& cpucs;
    const base::Variant& apptype;
    const base::Variant& ftpuser;
    const base::Variant& password;
};

// Each put is its own step: a failure is passed over into `error`.
void apply_identity(platform::metabase::Node& pool, base::PendingError& error, const PoolSettings& settings,
                    AccountWrite accounts);
void apply_cpu(platform::metabase::Node& pool, base::PendingError& error, const PoolSettings& settings);

}  // namespace vestra::web::pools
