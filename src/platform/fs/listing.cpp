/*
 * Lists folders and reads single entries of the emulated drives. Each call locates the Windows
 * path on the host and reads entries with statx. Every call checks its fault point before touching
 * the disk. list_folder and folder_usage open the located item as a folder and raise
 * path_not_found when that fails, while item_entry reads the item by name from its parent.
 */
#include "platform/fs/listing.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "base/error.h"
#include "platform/fs/resolve.h"
#include "platform/fs/temp_file.h"
#include "platform/fs/tree_walk.h"

namespace vestra::platform::fs {

using ::vestra::platform::machine::fault_point;
using namespace detail;

namespace {

std::chrono::system_clock::time_point time_of(const struct statx_timestamp& t) {
    // statx gives whole seconds and nanoseconds since the epoch; they are summed and cut to the
    // system clock's resolution.
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(t.tv_sec) +
                                                                        std::chrono::nanoseconds(t.tv_nsec)));
}

// The entry of `name` in the open folder; false when it is not there.
bool read_entry(int folder_fd, std::string name, int flags, Entry& entry) {
    struct statx sx;
    if (::statx(folder_fd, name.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
    entry.name = std::move(name);
    entry.kind = S_ISREG(sx.stx_mode)   ? EntryKind::file
                 : S_ISDIR(sx.stx_mode) ? EntryKind::folder
                 : S_ISLNK(sx.stx_mode) ? EntryKind::link
                                        : EntryKind::other;
    // Folders, links and other kinds keep size 0.
    if (entry.kind == EntryKind::file) entry.size = sx.stx_size;
    entry.modified = time_of(sx.stx_mtime);
    // When the file system reports no birth time, the creation time falls back to the modification
    // time.
    entry.created = (sx.stx_mask & STATX_BTIME) ? time_of(sx.stx_btime) : entry.modified;
    return true;
}

}  // namespace

Entry item_entry(machine::Machine& machine, std::string_view path) {
    machine.check_fault(fault_point("fs", "list"), path);
    const Located item = locate(machine, path);
    Entry entry;
    // A drive root may be a link to where the drive is mounted.
    if (!read_entry(item.parent.get(), item.name, item.drive_root ? 0 : AT_SYMLINK_NOFOLLOW, entry))
        fail(base::errors::file_not_found);
    return entry;
}

std::vector<Entry> list_folder(machine::Machine& machine, std::string_view path) {
    machine.check_fault(fault_point("fs", "list"), path);
    const Located item = locate(machine, path);
    Fd folder = open_folder(item);
    if (!folder.valid()) fail(base::errors::path_not_found);
    const int fd = folder.get();
    std::vector<std::string> names = folder_names(fd);
    std::vector<Entry> entries;
    entries.reserve(names.size());
    for (std::string& name : names) {
        if (is_temp_name(name)) continue;  // a file still being written
        Entry entry;
        // read_entry fails for a name removed since folder_names read it, and that name is
        // dropped.
        if (read_entry(fd, std::move(name), AT_SYMLINK_NOFOLLOW, entry)) entries.push_back(std::move(entry));
    }
    return entries;
}

FolderUsage folder_usage(machine::Machine& machine, std::string_view path, uint64_t cluster_size, bool whole_tree) {
    machine.check_fault(fault_point("fs", "usage"), path);
    const Located item = locate(machine, path);
    Fd folder = open_folder(item);
    if (!folder.valid()) fail(base::errors::path_not_found);
    FolderUsage usage;
    add_folder_usage(std::move(folder), cluster_size, whole_tree, usage);
    return usage;
}

}  // namespace vestra::platform::fs
