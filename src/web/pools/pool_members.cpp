// Creating, changing and deleting application pools.
#include "accounts/windows/protected_accounts.h"
#include "base/number.h"
#include "base/pending_error.h"
#include "platform/metabase/metabase.h"
#include "frame/bodies.h"
#include "web/pools/pool_node.h"
#include "web/pools/pool_settings.h"

namespace vestra::web::pools {
namespace {

using base::Variant;
using frame::CallContext;
using platform::metabase::bind;
using platform::metabase::Node;

constexpr frame::ResultCode kPoolExists{-101201, "an application pool of that name exists"};
constexpr frame::ResultCode kPoolDeleteFailed{-101202, "deleting the application pool failed"};

// A pool of identity kind 4 never runs as a built-in or service account with a
// caller's password, nor takes over the one such an account has.
bool runs_as_protected(CallContext& call, const Variant& apptype, const Variant& ftpuser) {
    // Only identity kind 4 looks at the account; other kinds pass whatever ftpuser holds.
    if (!base::equals_number(apptype, 4)) return false;
    // A failed lookup counts as not protected, and an empty name is not looked up.
    try {
        const std::string account = base::to_text(ftpuser);
        return !account.empty() && accounts::windows::is_protected_account(call.machine(), account);
    } catch (const base::Error&) {
        return false;
    }
}

Variant creatiisapp(CallContext& call, Variant& appname, Variant& cpubfb, Variant& cputime, Variant& cpucs,
                    Variant& apptype, Variant& ftpuser, Variant& password) {
    const auto name = pool_name(appname);
    // A missing name and a protected account both report kPoolExists, the one code this body
    // declares.
    if (!name || runs_as_protected(call, apptype, ftpuser)) return base::code(kPoolExists);
    base::PendingError error;
    // The bind is a probe, and success means the pool already exists. Its expected failure leaves
    // an error pending, which clear drops before the pool is created.
    if (error.attempt([&] { bind(call.machine(), pool_path(*name)); })) return base::code(kPoolExists);
    error.clear();
    Node pool;
    // From here on failures are not reported: errors in create, identity, CPU or set_info all end
    // in ok.
    error.attempt([&] { pool = bind(call.machine(), kAppPools).create("IIsApplicationPool", *name); });
    const PoolSettings settings{cpubfb, cputime, cpucs, apptype, ftpuser, password};
    apply_identity(pool, error, settings, AccountWrite::both_or_none);
    apply_cpu(pool, error, settings);
    error.attempt([&] { pool.set_info(); });
    return base::ok();
}

// Properties not named keep their values.
Variant editiisapp(CallContext& call, Variant& appname, Variant& cpubfb, Variant& cputime, Variant& cpucs,
                   Variant& apptype, Variant& ftpuser, Variant& password) {
    const auto name = pool_name(appname);
    // Here a missing name or a protected account reports kPoolMissing.
    if (!name || runs_as_protected(call, apptype, ftpuser)) return base::code(kPoolMissing);
    base::PendingError error;
    Node pool;
    // Unlike creation, this requires an existing pool and creates nothing when the bind fails.
    if (!error.attempt([&] { pool = bind(call.machine(), pool_path(*name)); })) return base::code(kPoolMissing);
    const PoolSettings settings{cpubfb, cputime, cpucs, apptype, ftpuser, password};
    apply_identity(pool, error, settings, AccountWrite::name_then_password);
    apply_cpu(pool, error, settings);
    // A failed write still returns ok.
    error.attempt([&] { pool.set_info(); });
    return base::ok();
}

// Sites and folders that name the pool keep naming it.
Variant deliisapp(CallContext& call, Variant& appname) {
    const auto name = pool_name(appname);
    if (!name) return base::code(kPoolMissing);
    base::PendingError error;
    // The bind is a probe: a name that binds no pool gives kPoolMissing before remove is tried,
    // and only a failed remove gives kPoolDeleteFailed.
    if (!error.attempt([&] { bind(call.machine(), pool_path(*name)); })) return base::code(kPoolMissing);
    error.attempt([&] { bind(call.machine(), kAppPools).remove("IIsApplicationPool", *name); });
    return error.pending() ? base::code(kPoolDeleteFailed) : base::ok();
}

}  // namespace

VESTRA_BODY(creatiisapp);
VESTRA_BODY(editiisapp);
VESTRA_BODY(deliisapp);
VESTRA_RESULTS(creatiisapp, kPoolExists);
VESTRA_RESULTS(editiisapp, kPoolMissing);
VESTRA_RESULTS(deliisapp, kPoolMissing, kPoolDeleteFailed);

}  // namespace vestra::web::pools
