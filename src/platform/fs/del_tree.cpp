#include "platform/fs/del_tree.h"

#include "base/pending_error.h"
#include "platform/fs/files.h"
#include "platform/fs/listing.h"

namespace vestra::platform::fs {
namespace fs = platform::fs;
using platform::machine::Machine;

namespace {

// The entries of a folder; none when it is not an existing folder.
std::vector<fs::Entry> entries_of(Machine& machine, const std::string& path, base::PendingError& error) {
    std::vector<fs::Entry> entries;
    error.attempt([&] { entries = fs::list_folder(machine, path); });
    return entries;
}

std::string child(const std::string& path, const std::string& name) { return path + "\\" + name; }

}  // namespace

void del_tree(Machine& machine, const std::string& path) {
    base::PendingError error;
    bool is_folder = false;
    error.attempt([&] { is_folder = fs::folder_exists(machine, path); });
    if (!is_folder) return;
    // Each entry is tried once; one that stays keeps its folders, nothing more.
    for (const fs::Entry& entry : entries_of(machine, path, error)) {
        const std::string entry_path = child(path, entry.name);
        if (entry.kind == fs::EntryKind::folder) {
            del_tree(machine, entry_path);
            continue;
        }
        error.attempt([&] { fs::set_attributes(machine, entry_path, fs::attribute::normal); });
        error.attempt([&] { fs::delete_file(machine, entry_path); });
    }
    error.attempt([&] { fs::set_attributes(machine, path, fs::attribute::normal); });
    error.attempt([&] { fs::remove_folder(machine, path); });
}

void del_tree_files(Machine& machine, const std::string& path) {
    base::PendingError error;
    for (const fs::Entry& entry : entries_of(machine, path, error)) {
        const std::string entry_path = child(path, entry.name);
        error.attempt([&] { fs::set_attributes(machine, entry_path, fs::attribute::normal); });
        if (entry.kind != fs::EntryKind::folder) error.attempt([&] { fs::delete_file(machine, entry_path); });
    }
}

}  // namespace vestra::platform::fs
