// spaceknumss and GetSubFolders: public members without frame; a failure
// reaches the caller.
#include "accounts/space/used_space.h"
#include "frame/bodies.h"

namespace vestra::accounts::space {
namespace {

using base::Variant;
using frame::CallContext;

Variant spaceknumss(CallContext& call, Variant& path) {
    return Variant(used_space_kb(call.machine(), base::to_text(path)));
}

Variant GetSubFolders(CallContext& call, Variant& strFolderName) {
    return subfolders_space(call.machine(), base::to_text(strFolderName));
}

}  // namespace

VESTRA_BODY(spaceknumss);
VESTRA_BODY(GetSubFolders);

}  // namespace vestra::accounts::space
