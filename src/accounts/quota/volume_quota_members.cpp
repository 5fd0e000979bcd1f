// disknum, disknumedit, disknumdel: a volume quota entry of an account through
// the disk quota control. No step is trapped: the first that fails ends the
// member and its error reaches the caller.
#include "accounts/quota/account_quotas.h"

#include <string>

#include "accounts/windows/account_work_lock.h"
#include "accounts/windows/protected_accounts.h"

#include "base/error.h"
#include "base/number.h"
#include "platform/fs/files.h"
#include "platform/quota/volume_quota.h"
#include "frame/bodies.h"

namespace vestra::accounts::quota {
namespace {

using base::Variant;
using platform::quota::DiskQuotaControl;
using frame::CallContext;

// A built-in or service account never gets, loses or changes a quota entry for a caller.
void refuse_protected(CallContext& call, const Variant& ftpuser) {
    if (windows::is_protected_account(call.machine(), base::to_text(ftpuser)))
        throw base::Error(platform::fs::errors::permission_denied,
                          "Permission denied: " + base::to_text(ftpuser) + " is a built-in or service account");
}

// The control opened on the volume of `path`: its first three characters ("D:\").
DiskQuotaControl open_volume(CallContext& call, const Variant& path) {
    DiskQuotaControl control(call.machine());
    control.initialize(base::to_text(path).substr(0, 3), true);
    return control;
}

// `spacenum` MB in bytes, worked out where the limit is put.
double bytes_of(const Variant& spacenum) {
    const auto mb = base::number_of(spacenum);
    if (!mb) throw base::Error(base::errors::type_mismatch, "Type mismatch");
    return *mb * 1024 * 1024;
}

void set_limits(platform::quota::QuotaUser& user, const Variant& spacenum) {
    user.set_quota_limit(bytes_of(spacenum));
    user.set_quota_threshold(bytes_of(spacenum));
}

}  // namespace

Variant disknum(CallContext& call, Variant& ftpuser, Variant& path, Variant& spacenum) {
    refuse_protected(call, ftpuser);
    const windows::AccountWorkLock turn(call.machine(), base::to_text(ftpuser));
    DiskQuotaControl control = open_volume(call, path);
    control.add_user(base::to_text(ftpuser));
    auto user = control.find_user(base::to_text(ftpuser));
    set_limits(user, spacenum);
    return base::ok();
}

Variant disknumedit(CallContext& call, Variant& ftpuser, Variant& path, Variant& spacenum) {
    refuse_protected(call, ftpuser);
    const windows::AccountWorkLock turn(call.machine(), base::to_text(ftpuser));
    DiskQuotaControl control = open_volume(call, path);
    auto user = control.find_user(base::to_text(ftpuser));
    set_limits(user, spacenum);
    return base::ok();
}

Variant disknumdel(CallContext& call, Variant& ftpuser, Variant& path) {
    refuse_protected(call, ftpuser);
    const windows::AccountWorkLock turn(call.machine(), base::to_text(ftpuser));
    DiskQuotaControl control = open_volume(call, path);
    control.delete_user(control.find_user(base::to_text(ftpuser)));
    return base::ok();
}

VESTRA_BODY(disknum);
VESTRA_BODY(disknumedit);
VESTRA_BODY(disknumdel);

}  // namespace vestra::accounts::quota
