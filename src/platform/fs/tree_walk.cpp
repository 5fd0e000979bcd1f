/*
 * Sums the regular files below an open folder into a FolderUsage by reading each directory through
 * its descriptor and opening each subfolder relative to it with O_NOFOLLOW, so a link is never
 * followed. add_folder_usage starts a recursive walk in which only the top level counts direct
 * subfolders, and every level adds its files. Entries that vanish or change type during the walk
 * are skipped rather than raised.
 */
#include "platform/fs/tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace vestra::platform::fs::detail {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Owns the DIR stream made from a folder descriptor; closedir also closes that descriptor.
class Dir {
public:
    explicit Dir(Fd fd) : dir_(::fdopendir(fd.get())) {
        if (!dir_) fail_errno(errno);
        // Ownership passes only once fdopendir has succeeded, so on failure the Fd still closes
        // the descriptor.
        fd.release();
    }
    ~Dir() { ::closedir(dir_); }
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;
    DIR* get() const { return dir_; }

private:
    DIR* dir_;
};

void walk(Fd folder, uint64_t cluster, bool whole_tree, bool top, FolderUsage& usage) {
    Dir dir(std::move(folder));
    const int fd = ::dirfd(dir.get());
    for (;;) {
        // readdir returns null both at the end and on error; clearing errno first tells the two
        // apart.
        errno = 0;
        const dirent* e = ::readdir(dir.get());
        if (!e) {
            if (errno != 0) fail_errno(errno);
            return;
        }
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        unsigned char type = e->d_type;
        struct stat st;
        bool have_stat = false;
        // Without a type from readdir the entry is examined without following links; anything
        // neither folder nor regular file is treated as a link and so counted nowhere.
        if (type == DT_UNKNOWN) {
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
            have_stat = true;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
        }
        if (type == DT_REG) {
            if (!have_stat && ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            // The entry may have been replaced since readdir named it; only a file that is still
            // regular counts.
            if (!S_ISREG(st.st_mode)) continue;
            const auto size = static_cast<uint64_t>(st.st_size);
            ++usage.files;
            usage.bytes += size;
            // Rounds up to whole clusters, e.g. size 5000 with cluster 4096 gives (1 + 1) * 4096 =
            // 8192; a cluster size of 0 leaves allocated untouched.
            if (cluster) usage.allocated += (size / cluster + 1) * cluster;
        } else if (type == DT_DIR) {
            // Counted even when the tree is not walked, but only for the folder the walk started
            // in.
            if (top) ++usage.subfolders;
            if (!whole_tree) continue;
            Fd sub(::openat(fd, name, kFolderFlags));
            if (!sub.valid()) {
                if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) continue;  // gone or replaced meanwhile
                fail_errno(errno);
            }
            walk(std::move(sub), cluster, true, false, usage);
        }
    }
}

}  // namespace

void add_folder_usage(Fd folder, uint64_t cluster_size, bool whole_tree, FolderUsage& usage) {
    walk(std::move(folder), cluster_size, whole_tree, true, usage);
}

}  // namespace vestra::platform::fs::detail
