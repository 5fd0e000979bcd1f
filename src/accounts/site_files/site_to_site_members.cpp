// sitetositecopy and sitetositemove: a folder of one site copied or moved into
// another site.
#include <string>

#include "accounts/site_files/site_paths.h"
#include "base/pending_error.h"
#include "frame/bodies.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"

namespace vestra::accounts::site_files {
namespace {
namespace fs = platform::fs;

// Copies the source folder into the target site; whether the copy ran through.
// nullopt with `refused` set when a check failed.
std::optional<std::string> copy_between(CallContext& call, Variant& ifid, Variant& folder, Variant& mbifid,
                                        Variant& mbfolder, Variant& refused, bool& copied) {
    const auto source_root = existing_root(call, ifid);
    const auto source = source_root ? fs::path_beneath(*source_root, base::to_text(folder)) : std::nullopt;
    const auto target_root = existing_root(call, mbifid);
    const std::string target_text = base::to_text(mbfolder);
    if (!target_root || fs::leads_above(target_text) || !is_folder(call, source)) {
        refused = base::code(codes::missing);
        return std::nullopt;
    }
    // A target name Windows cannot hold fails the copy, which is passed over.
    const auto target = fs::path_beneath(*target_root, target_text);
    base::PendingError error;
    copied = target && error.attempt([&] { fs::copy_folder(call.machine(), *source, *target, true); });
    return source;
}

Variant sitetositecopy(CallContext& call, Variant& ifid, Variant& folder, Variant& mbifid, Variant& mbfolder) {
    Variant refused;
    bool copied = false;
    if (!copy_between(call, ifid, folder, mbifid, mbfolder, refused, copied)) return refused;
    return base::ok();
}

// The source goes only after a copy that ran through whole; an empty `folder`
// moves the whole site, its root folder included.
Variant sitetositemove(CallContext& call, Variant& ifid, Variant& folder, Variant& mbifid, Variant& mbfolder) {
    Variant refused;
    bool copied = false;
    const auto source = copy_between(call, ifid, folder, mbifid, mbfolder, refused, copied);
    if (!source) return refused;
    base::PendingError error;
    if (copied) error.attempt([&] { remove_tree(call, *source); });
    return base::ok();
}

}  // namespace

VESTRA_BODY(sitetositecopy);
VESTRA_BODY(sitetositemove);

}  // namespace vestra::accounts::site_files
