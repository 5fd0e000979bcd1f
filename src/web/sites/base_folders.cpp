// creatsitepath and delsitepath: one folder by its full path.
#include "platform/fs/del_tree.h"
#include "base/pending_error.h"
#include "platform/fs/files.h"
#include "platform/fs/protected_folders.h"
#include "frame/bodies.h"

namespace vestra::web::sites {
namespace {

namespace fs = platform::fs;
using base::Variant;
using frame::CallContext;

// Creates the folder only when it is missing; any failure is held in error, and the result is
// still ok.
Variant creatsitepath(CallContext& call, Variant& path) {
    base::PendingError error;
    error.attempt([&] {
        const std::string folder = base::to_text(path);
        if (!fs::folder_exists(call.machine(), folder)) fs::create_folder(call.machine(), folder);
    });
    return base::ok();
}

// Always 1, whatever was removed (or refused: see may_remove_tree).
Variant delsitepath(CallContext& call, Variant& path) {
    base::PendingError error;
    error.attempt([&] {
        const std::string folder = base::to_text(path);
        // The tree is removed only when may_remove_tree allows it for this path and the component
        // folder; otherwise nothing is removed.
        if (fs::may_remove_tree(call.machine(), call.component_folder(), folder)) platform::fs::del_tree(call.machine(), folder);
    });
    return base::ok();
}

}  // namespace

VESTRA_BODY(creatsitepath);
VESTRA_BODY(delsitepath);

}  // namespace vestra::web::sites
