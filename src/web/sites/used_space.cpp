// siteusespace: the space a site's root folder takes.
#include "accounts/space/used_space.h"
#include "base/number.h"
#include "base/pending_error.h"
#include "platform/fs/files.h"
#include "platform/fs/listing.h"
#include "frame/bodies.h"
#include "web/sites/lookups.h"

namespace vestra::web::sites {
namespace {

constexpr int32_t kNoSite = -700100;

// spcls 1: the bytes of all files of the tree / 1024, unrounded; otherwise the
// used space with every file rounded up to whole clusters. A root that is
// missing, or whose size cannot be read, gives -700100.
Variant siteusespace(CallContext& call, Variant& ifid, Variant& spcls) {
    auto& machine = call.machine();
    const Variant root = userpath(call, ifid);
    if (!root.is_text() || root == Variant("0")) return base::code(kNoSite);
    const std::string& folder = root.get<std::string>();
    Variant result = base::code(kNoSite);
    base::PendingError error;
    error.attempt([&] {
        if (!platform::fs::folder_exists(machine, folder)) return;
        if (base::equals_number(spcls, 1))
            result = Variant(static_cast<double>(platform::fs::folder_usage(machine, folder, 0, true).bytes) / 1024.0);
        else
            result = Variant(accounts::space::used_space_kb(machine, folder));
    });
    return error.pending() ? base::code(kNoSite) : result;
}

}  // namespace

VESTRA_BODY(siteusespace);

}  // namespace vestra::web::sites
