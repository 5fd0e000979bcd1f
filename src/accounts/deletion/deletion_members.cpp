// delTree and delTreefile: public members without frame; the result is Empty
// in every case, and no failure ever reaches the caller.
#include "platform/fs/del_tree.h"
#include "base/pending_error.h"
#include "frame/bodies.h"

namespace vestra::platform::fs {
namespace {

using base::Variant;
using frame::CallContext;

Variant delTree(CallContext& call, Variant& CurrPath) {
    base::PendingError error;
    error.attempt([&] { del_tree(call.machine(), base::to_text(CurrPath)); });
    return Variant();
}

Variant delTreefile(CallContext& call, Variant& CurrPath) {
    base::PendingError error;
    error.attempt([&] { del_tree_files(call.machine(), base::to_text(CurrPath)); });
    return Variant();
}

}  // namespace

VESTRA_BODY(delTree);
VESTRA_BODY(delTreefile);

}  // namespace vestra::platform::fs
