// sitecopyfolder, sitecopyfiles, sitemovefolder, sitemovefiles: a folder or file
// copied, moved or renamed within one site. A target that is the source, lies
// inside it or holds it is refused by the file layer, with nothing changed.
#include <optional>
#include <string>
#include <variant>

#include "accounts/site_files/site_paths.h"
#include "base/pending_error.h"
#include "frame/bodies.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"

namespace vestra::accounts::site_files {
namespace {
namespace fs = platform::fs;

using Exists = bool (*)(CallContext&, const std::optional<std::string>&);

// The target is nullopt when it holds a name Windows cannot hold: the action
// then fails, and that is passed over.
struct Paths {
    std::string source;
    std::optional<std::string> target;
};

// The checks in order: the target's path (characters, not above the root), the
// root, the source of its kind, then (for a move) the target free of that kind.
// Either the paths or the code.
std::variant<Paths, Variant> check(CallContext& call, Variant& ifid, Variant& source, Variant& target,
                                   Exists source_kind, Exists taken) {
    const std::string target_text = base::to_text(target);
    if (refused_new_path(target_text)) return base::code(codes::forbidden_character);
    const auto root = existing_root(call, ifid);
    if (!root) return base::code(codes::missing);
    const auto from = fs::path_beneath(*root, base::to_text(source));
    if (!source_kind(call, from)) return base::code(codes::missing);
    const auto to = fs::path_beneath(*root, target_text);
    if (taken && taken(call, to)) return base::code(codes::target_exists);
    return Paths{*from, to};
}

template <typename Action>
Variant run(std::variant<Paths, Variant> checked, Action action) {
    if (auto* refused = std::get_if<Variant>(&checked)) return *refused;
    const Paths& paths = std::get<Paths>(checked);
    base::PendingError error;
    if (paths.target) error.attempt([&] { action(paths.source, *paths.target); });
    return base::ok();
}

Variant sitecopyfolder(CallContext& call, Variant& ifid, Variant& folder, Variant& mbfolder) {
    return run(check(call, ifid, folder, mbfolder, is_folder, nullptr),
               [&](const std::string& from, const std::string& to) { fs::copy_folder(call.machine(), from, to, true); });
}

Variant sitecopyfiles(CallContext& call, Variant& ifid, Variant& files, Variant& mbfiles) {
    return run(check(call, ifid, files, mbfiles, is_file, nullptr),
               [&](const std::string& from, const std::string& to) { fs::copy_file(call.machine(), from, to, true); });
}

// A target ending in "\" names an existing folder, so it is refused as taken.
Variant sitemovefolder(CallContext& call, Variant& ifid, Variant& folder, Variant& mbfolder) {
    return run(check(call, ifid, folder, mbfolder, is_folder, is_folder),
               [&](const std::string& from, const std::string& to) { fs::move_folder(call.machine(), from, to); });
}

Variant sitemovefiles(CallContext& call, Variant& ifid, Variant& files, Variant& mbfiles) {
    return run(check(call, ifid, files, mbfiles, is_file, is_file),
               [&](const std::string& from, const std::string& to) { fs::move_file(call.machine(), from, to); });
}

}  // namespace

VESTRA_BODY(sitecopyfolder);
VESTRA_BODY(sitecopyfiles);
VESTRA_BODY(sitemovefolder);
VESTRA_BODY(sitemovefiles);

}  // namespace vestra::accounts::site_files
