/*
 * Shared path helpers for the site file members. They look up the site root for an id, test
 * whether a folder or file exists, and apply the rules for new names. Each lookup runs inside
 * error.attempt, and a failed attempt leaves the default result: an empty root or false.
 */
#include "accounts/site_files/site_paths.h"

#include "base/pending_error.h"
#include "platform/fs/del_tree.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/fs/protected_folders.h"
#include "web/sites/lookups.h"

namespace vestra::accounts::site_files {
namespace fs = platform::fs;

bool has_forbidden_character(std::string_view text) {
    // "\" and "/" are not in the set, so nested relative paths pass.
    return text.find_first_of(":*?<>|") != std::string_view::npos;
}

bool refused_new_path(std::string_view relative) {
    return has_forbidden_character(relative) || fs::leads_above(relative);
}

std::optional<std::string> existing_root(CallContext& call, Variant& ifid) {
    std::string root;
    base::PendingError error;
    error.attempt([&] { root = base::to_text(web::sites::userpath(call, ifid)); });
    // An empty root, a root of "0", or one naming no folder all give nullopt.
    if (root.empty() || root == "0" || !is_folder(call, root)) return std::nullopt;
    return root;
}

bool is_folder(CallContext& call, const std::optional<std::string>& path) {
    bool found = false;
    base::PendingError error;
    if (path) error.attempt([&] { found = fs::folder_exists(call.machine(), *path); });
    return found;
}

bool is_file(CallContext& call, const std::optional<std::string>& path) {
    bool found = false;
    base::PendingError error;
    if (path) error.attempt([&] { found = fs::file_exists(call.machine(), *path); });
    return found;
}

void remove_tree(CallContext& call, const std::string& folder) {
    // The tree is deleted only when may_remove_tree allows it; otherwise nothing is removed and no
    // error is raised.
    if (fs::may_remove_tree(call.machine(), call.component_folder(), folder)) fs::del_tree(call.machine(), folder);
}

}  // namespace vestra::accounts::site_files
