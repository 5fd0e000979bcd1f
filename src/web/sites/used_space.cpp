// siteusespace: the space a site's root folder takes.
#include "accounts/space/used_space.h"
#include "base/number.h"
#include "base/pending_error.h"
#include "platform/fs/files.h"
#include "platform/fs/listing.h"
#include "frame/bodies.h"
#include "web/sites/result_codes.h"
#include "web/sites/lookups.h"

namespace vestra::web::sites {
namespace {

// spcls 1: the bytes of all files of the tree / 1024, unrounded; otherwise the
// used space with every file rounded up to whole clusters. A root that is
// missing, or whose size cannot be read, gives -700100.
Variant siteusespace(CallContext& call, Variant& ifid, Variant& spcls) {
    auto& machine = call.machine();
    const Variant root = userpath(call, ifid);
    if (!root.is_text() || root == Variant("0")) return base::code(kStateSiteMissing);
    const std::string& folder = root.get<std::string>();
    Variant result = base::code(kStateSiteMissing);
    base::PendingError error;
    error.attempt([&] {
        if (!platform::fs::folder_exists(machine, folder)) return;
        if (base::equals_number(spcls, 1))
            result = Variant(static_cast<double>(platform::fs::folder_usage(machine, folder, 0, true).bytes) / 1024.0);
        else
            result = Variant(accounts::space::used_space_kb(machine, folder));
    });
    return error.pending() ? base::code(kStateSiteMissing) : result;
}

}  // namespace

VESTRA_BODY(siteusespace);
VESTRA_RESULTS(siteusespace, kStateSiteMissing);

}  // namespace vestra::web::sites
