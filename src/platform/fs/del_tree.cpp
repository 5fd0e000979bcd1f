#include "platform/fs/del_tree.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "base/pending_error.h"
#include "platform/fs/entry_steps.h"
#include "platform/fs/files.h"
#include "platform/fs/listing.h"
#include "platform/fs/resolve.h"

namespace vestra::platform::fs {
using platform::machine::Machine;
using platform::machine::fault_point;

namespace {

using detail::Fd;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Folders of the walk held open at once; those above are opened again from
// below when the walk climbs back to them.
constexpr size_t kOpenFolders = 64;

// One folder on the way down: its entries as listed when it was opened, and
// which of them comes next.
struct Level {
    Fd folder;         // invalid while closed
    std::string name;  // its name in the folder above
    std::string path;  // its Windows path, the target of the fault rules
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<std::string> names;
    size_t next = 0;
};

std::string child(const std::string& path, const std::string& name) { return path + "\\" + name; }

// The walk of one tree, folder by folder, each step relative to the open folder
// that holds the entry: the cost follows the number of entries, not their depth.
// Every step checks the fault rules as the same step on a path does.
class TreeDeletion {
public:
    TreeDeletion(Machine& machine, detail::Located top, std::string path)
        : machine_(machine), top_(std::move(top)), top_path_(std::move(path)) {}

    void run() {
        Fd folder = detail::open_folder(top_);
        if (!folder.valid()) return;
        enter(std::move(folder), top_.name, top_path_);
        while (!levels_.empty()) {
            Level& level = levels_.back();
            if (level.next == level.names.size()) {
                leave();
                continue;
            }
            const std::string name = level.names[level.next++];
            const int fd = level.folder.get();
            const std::string entry_path = child(level.path, name);
            struct stat st;
            if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
            if (S_ISDIR(st.st_mode)) {
                bool open = false;
                error_.attempt([&] {
                    machine_.check_fault(fault_point("fs", "exists"), entry_path);
                    open = true;
                });
                Fd sub(open ? ::openat(fd, name.c_str(), kFolderFlags) : -1);
                if (sub.valid()) enter(std::move(sub), name, entry_path);
                continue;
            }
            error_.attempt([&] {
                machine_.check_fault(fault_point("fs", "set_attributes"), entry_path);
                detail::set_entry_marks(fd, name, attribute::normal, false);
            });
            error_.attempt([&] {
                machine_.check_fault(fault_point("fs", "delete"), entry_path);
                detail::delete_entry(fd, name, false);
            });
        }
    }

private:
    void enter(Fd folder, const std::string& name, const std::string& path) {
        Level level;
        struct stat st;
        if (::fstat(folder.get(), &st) != 0) return;
        level.device = st.st_dev;
        level.inode = st.st_ino;
        level.name = name;
        level.path = path;
        error_.attempt([&] {
            machine_.check_fault(fault_point("fs", "list"), path);
            level.names = detail::folder_names(folder.get());
        });
        level.folder = std::move(folder);
        levels_.push_back(std::move(level));
        if (levels_.size() > kOpenFolders) levels_[levels_.size() - kOpenFolders - 1].folder = Fd();
    }

    // The folder that holds the deepest level, open: the top's own parent, or the
    // level above, opened again through ".." when it was closed and only when it
    // is still the same folder.
    int holder() {
        if (levels_.size() == 1) return top_.parent.get();
        Level& above = levels_[levels_.size() - 2];
        if (!above.folder.valid()) {
            Fd up(::openat(levels_.back().folder.get(), "..", kFolderFlags));
            struct stat st;
            if (up.valid() && ::fstat(up.get(), &st) == 0 && st.st_dev == above.device && st.st_ino == above.inode)
                above.folder = std::move(up);
        }
        return above.folder.get();
    }

    // The emptied folder itself: marks reset, then removed when nothing stayed.
    void leave() {
        const int parent = holder();
        const Level& level = levels_.back();
        const bool top = levels_.size() == 1;
        if (parent >= 0) {
            error_.attempt([&] {
                machine_.check_fault(fault_point("fs", "set_attributes"), level.path);
                detail::set_entry_marks(parent, level.name, attribute::normal, top && top_.drive_root);
            });
            error_.attempt([&] {
                machine_.check_fault(fault_point("fs", "remove_folder"), level.path);
                if (top && top_.drive_root) throw base::Error(errors::permission_denied, "a drive root stays");
                detail::remove_folder_entry(parent, level.name);
            });
        }
        levels_.pop_back();
    }

    Machine& machine_;
    detail::Located top_;
    std::string top_path_;
    std::vector<Level> levels_;
    base::PendingError error_;
};

}  // namespace

void del_tree(Machine& machine, const std::string& path) {
    base::PendingError error;
    bool is_folder = false;
    error.attempt([&] { is_folder = fs::folder_exists(machine, path); });
    if (!is_folder) return;
    std::optional<detail::Located> top;
    error.attempt([&] { top = detail::locate(machine, path); });
    if (!top) return;
    TreeDeletion(machine, std::move(*top), path).run();
}

void del_tree_files(Machine& machine, const std::string& path) {
    base::PendingError error;
    std::vector<fs::Entry> entries;
    error.attempt([&] { entries = fs::list_folder(machine, path); });
    for (const fs::Entry& entry : entries) {
        const std::string entry_path = child(path, entry.name);
        error.attempt([&] { fs::set_attributes(machine, entry_path, fs::attribute::normal); });
        if (entry.kind != fs::EntryKind::folder) error.attempt([&] { fs::delete_file(machine, entry_path); });
    }
}

}  // namespace vestra::platform::fs
