// sitecreatefolder and sitecreatefiles: a new folder (one level) or a new text
// file holding one blank.
#include <string>

#include "accounts/site_files/site_paths.h"
#include "base/codepage.h"
#include "base/pending_error.h"
#include "frame/bodies.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/fs/store_files.h"

namespace vestra::accounts::site_files {
namespace {
namespace fs = platform::fs;

// Runs the checks of a new item; nullopt when they pass, else the code. `path`
// stays nullopt for a name Windows cannot hold, whose creation then fails.
std::optional<Variant> check_new(CallContext& call, Variant& ifid, Variant& name, std::optional<std::string>& path,
                                 bool (*taken)(CallContext&, const std::optional<std::string>&)) {
    const std::string relative = base::to_text(name);
    if (refused_new_path(relative)) return base::code(codes::forbidden_character);
    const auto root = existing_root(call, ifid);
    if (!root) return base::code(codes::missing);
    path = fs::path_beneath(*root, relative);
    if (taken(call, path)) return base::code(codes::target_exists);
    return std::nullopt;
}

Variant sitecreatefolder(CallContext& call, Variant& ifid, Variant& folder) {
    std::optional<std::string> path;
    if (auto refused = check_new(call, ifid, folder, path, is_folder)) return *refused;
    base::PendingError error;
    if (path) error.attempt([&] { fs::create_folder(call.machine(), *path); });
    return base::ok();
}

Variant sitecreatefiles(CallContext& call, Variant& ifid, Variant& files) {
    std::optional<std::string> path;
    if (auto refused = check_new(call, ifid, files, path, is_file)) return *refused;
    base::PendingError error;
    if (path)
        error.attempt([&] { fs::create_new_file(call.machine(), *path, base::to_ansi(" ", call.code_page()), 0644); });
    return base::ok();
}

}  // namespace

VESTRA_BODY(sitecreatefolder);
VESTRA_BODY(sitecreatefiles);

}  // namespace vestra::accounts::site_files
