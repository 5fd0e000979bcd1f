/*
 * Reports whether an account's quota exists right now. Kind 2 looks for a directory quota whose
 * folder resolves to the home folder. Other kinds open the drive's disk quota control and look up
 * the account. Any exception during a lookup becomes false.
 */
#include "accounts/quota/quota_presence.h"

#include "base/number.h"
#include "platform/fs/paths.h"
#include "platform/quota/directory_quotas.h"
#include "platform/quota/volume_quota.h"

namespace vestra::accounts::quota {
namespace {

using platform::machine::Machine;

// Whether two Windows paths name the same folder once resolved.
bool same_folder(std::string_view a, std::string_view b) {
    const auto x = platform::fs::parse_windows_path(a);
    const auto y = platform::fs::parse_windows_path(b);
    // Paths that fail to parse, or that differ in drive or depth, never match; the remaining
    // folder names are compared pairwise with same_name.
    if (!x || !y || x->drive != y->drive || x->names.size() != y->names.size()) return false;
    for (size_t k = 0; k < x->names.size(); ++k)
        if (!platform::fs::same_name(x->names[k], y->names[k])) return false;
    return true;
}

bool directory_quota_present(Machine& machine, const std::string& home) {
    const auto host = platform::fs::host_path(machine, home);
    // A home folder with no host path counts as having no quota.
    if (!host) return false;
    for (const auto& quota : platform::quota::quotas_covering(machine, *host))
        if (same_folder(quota.windows_path, home)) return true;
    return false;
}

bool volume_quota_present(Machine& machine, const std::string& path, const std::string& account) {
    platform::quota::DiskQuotaControl control(machine);
    // The first three characters, such as "D:\", name the volume. The second argument here is
    // false, while the quota members pass true.
    control.initialize(path.substr(0, 3), false);
    control.find_user(account);
    // The result is true once find_user returns without throwing.
    return true;
}

}  // namespace

bool quota_in_place(Machine& machine, const base::Variant& quota, const std::string& home, const base::Variant& path,
                    const base::Variant& ftpuser) {
    // Catching here means an undo does nothing when the quota state cannot be read.
    try {
        if (base::equals_number(quota, 2)) return directory_quota_present(machine, home);
        return volume_quota_present(machine, base::to_text(path), base::to_text(ftpuser));
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace vestra::accounts::quota
