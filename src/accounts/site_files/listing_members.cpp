// listsitefiles and liststiefolder: the files or the subfolders lying directly in
// a folder of a site, one entry each, in the file system's order.
#include <chrono>
#include <optional>
#include <string>

#include "accounts/site_files/site_paths.h"
#include "base/date.h"
#include "base/pending_error.h"
#include "frame/bodies.h"
#include "platform/fs/item_types.h"
#include "platform/fs/listing.h"
#include "platform/fs/paths.h"
#include "platform/machine/clock.h"

namespace vestra::accounts::site_files {
namespace {
namespace fs = platform::fs;

// The creation moment in the machine's date-time form (the date alone at midnight).
std::string created_text(std::chrono::system_clock::time_point created) {
    const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(created.time_since_epoch()).count();
    const auto date = base::make_date(platform::machine::local_time(seconds));
    return date ? base::date_text(*date) : std::string();
}

// "|" name "," size "," type "," created; nothing escaped.
std::string entry_text(const fs::Entry& entry, uint64_t size, const std::string& type) {
    return "|" + entry.name + "," + std::to_string(size) + "," + type + "," + created_text(entry.created);
}

// The entries of the kind asked for; 0 when there is none.
Variant listing(CallContext& call, Variant& ifid, Variant& folder, fs::EntryKind kind) {
    const auto root = existing_root(call, ifid);
    const auto path = root ? fs::path_beneath(*root, base::to_text(folder)) : std::nullopt;
    if (!is_folder(call, path)) return base::code(codes::missing);
    std::vector<fs::Entry> entries;
    base::PendingError error;
    error.attempt([&] { entries = fs::list_folder(call.machine(), *path); });
    std::string list;
    for (const fs::Entry& entry : entries) {
        if (entry.kind != kind) continue;
        if (kind == fs::EntryKind::file) {
            list += entry_text(entry, entry.size, fs::file_type_text(entry.name));
            continue;
        }
        // A subfolder whose size cannot be summed is left out.
        error.attempt([&] {
            const auto usage = fs::folder_usage(call.machine(), *path + "\\" + entry.name, 0, true);
            list += entry_text(entry, usage.bytes, fs::folder_type_text());
        });
    }
    if (list.empty()) return Variant(int16_t{0});
    return Variant(list);
}

Variant listsitefiles(CallContext& call, Variant& ifid, Variant& folder) {
    return listing(call, ifid, folder, fs::EntryKind::file);
}

Variant liststiefolder(CallContext& call, Variant& ifid, Variant& folder) {
    return listing(call, ifid, folder, fs::EntryKind::folder);
}

}  // namespace

VESTRA_BODY(listsitefiles);
VESTRA_BODY(liststiefolder);
VESTRA_RESULTS(listsitefiles, codes::missing);
VESTRA_RESULTS(liststiefolder, codes::missing);

}  // namespace vestra::accounts::site_files
