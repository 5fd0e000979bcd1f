// sitefileslist and sitefilesedit: a text file of a site read whole or written
// anew, in the machine's ANSI code page.
#include <string>

#include "accounts/site_files/site_paths.h"
#include "base/pending_error.h"
#include "frame/bodies.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"

namespace vestra::accounts::site_files {
namespace {
namespace fs = platform::fs;

// The file's path when the site root and the file exist.
std::optional<std::string> existing_file(CallContext& call, Variant& ifid, Variant& files) {
    const auto root = existing_root(call, ifid);
    auto path = root ? fs::path_beneath(*root, base::to_text(files)) : std::nullopt;
    if (!is_file(call, path)) return std::nullopt;
    return path;
}

Variant sitefileslist(CallContext& call, Variant& ifid, Variant& files) {
    const auto path = existing_file(call, ifid, files);
    if (!path) return base::code(codes::missing);
    std::string text;
    base::PendingError error;
    error.attempt([&] { text = fs::read_text_file(call.machine(), *path); });
    if (text.empty()) return Variant();
    return Variant(std::move(text));
}

// The new text replaces the old one whole: a failed write leaves the old file.
Variant sitefilesedit(CallContext& call, Variant& ifid, Variant& files, Variant& note) {
    const auto path = existing_file(call, ifid, files);
    if (!path) return base::code(codes::missing);
    std::string text = base::to_text(note);
    if (text.empty()) text = " ";
    base::PendingError error;
    error.attempt([&] { fs::replace_text_file(call.machine(), *path, text); });
    return base::ok();
}

}  // namespace

VESTRA_BODY(sitefileslist);
VESTRA_BODY(sitefilesedit);
VESTRA_RESULTS(sitefileslist, codes::missing);
VESTRA_RESULTS(sitefilesedit, codes::missing);

}  // namespace vestra::accounts::site_files
