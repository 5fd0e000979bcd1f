// sitedelfolder and sitedelfiles: a folder tree of a site, or a list of its files.
#include <string>

#include "accounts/site_files/site_paths.h"
#include "base/pending_error.h"
#include "frame/bodies.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"

namespace vestra::accounts::site_files {
namespace {
namespace fs = platform::fs;

// An empty `folder` names the site root, which goes with its content.
Variant sitedelfolder(CallContext& call, Variant& ifid, Variant& folder) {
    const auto root = existing_root(call, ifid);
    if (!root) return base::code(codes::missing);
    const auto path = fs::path_beneath(*root, base::to_text(folder));
    if (!is_folder(call, path)) return base::code(codes::missing);
    base::PendingError error;
    error.attempt([&] { remove_tree(call, *path); });
    return base::ok();
}

// Items end with "|"; those naming no file are skipped.
Variant sitedelfiles(CallContext& call, Variant& ifid, Variant& files) {
    const auto root = existing_root(call, ifid);
    if (!root) return base::code(codes::missing);
    const std::string list = base::to_text(files);
    base::PendingError error;
    for (size_t at = 0; at <= list.size();) {
        const size_t end = std::min(list.find('|', at), list.size());
        const auto path = fs::path_beneath(*root, std::string_view(list).substr(at, end - at));
        at = end + 1;
        if (is_file(call, path)) error.attempt([&] { fs::delete_file(call.machine(), *path, true); });
    }
    return base::ok();
}

}  // namespace

VESTRA_BODY(sitedelfolder);
VESTRA_BODY(sitedelfiles);
VESTRA_RESULTS(sitedelfolder, codes::missing);
VESTRA_RESULTS(sitedelfiles, codes::missing);

}  // namespace vestra::accounts::site_files
