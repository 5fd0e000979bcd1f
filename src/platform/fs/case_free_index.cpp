#include "platform/fs/case_free_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/notices/change_notices.h"
#include "platform/fs/names.h"

namespace vestra::platform::fs::detail {
namespace {

// Indexed folders kept at once, as many as a FolderWriter keeps open (so a
// writer going round its folders never drops an index it still needs); the
// least recently used one goes first.
constexpr size_t kMostIndexed = 64;
// Folders whose reads are counted at once; the count starts afresh beyond.
constexpr size_t kMostCounted = 4096;
constexpr uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

// Calls `take(name)` for each entry of the open folder, "." and ".." left out;
// false when the folder cannot be read.
template <typename Take>
bool each_entry(int folder_fd, Take take) {
    // A descriptor of its own, so the read does not move the caller's.
    const int fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") take(name);
    }
    ::closedir(dir);
    return true;
}

struct Index {
    dev_t device = 0;
    ino_t inode = 0;
    uint64_t used = 0;
    // Folded name -> the entries of that name, in byte order.
    std::unordered_map<std::string, std::set<std::string>> names;

    void add(std::string_view name) { names[upcased_name(name)].emplace(name); }
    void remove(std::string_view name) {
        const auto it = names.find(upcased_name(name));
        if (it == names.end()) return;
        it->second.erase(std::string(name));
        if (it->second.empty()) names.erase(it);
    }
};

// The indexes of one process (a forked child starts afresh).
class Indexes {
public:
    // nullopt in `found` means the folder holds no such name; false when this
    // folder has no index (the caller reads it).
    bool find(const struct stat& folder, std::string_view name, std::optional<std::string>& found) {
        std::lock_guard lock(mutex_);
        take_notices();
        const auto at = watch_of_.find({folder.st_dev, folder.st_ino});
        if (at == watch_of_.end()) return false;
        Index& index = indexes_.at(at->second);
        index.used = ++clock_;
        const auto it = index.names.find(upcased_name(name));
        found = it == index.names.end() ? std::nullopt : std::optional<std::string>(*it->second.begin());
        return true;
    }

    // Counts a full read of `entries` entries of the folder; true once it is worth an index.
    bool read_in_full(const struct stat& folder, size_t entries) {
        std::lock_guard lock(mutex_);
        if (entries_read_.size() >= kMostCounted) entries_read_.clear();
        size_t& read = entries_read_[{folder.st_dev, folder.st_ino}];
        read += entries;
        return read >= case_free_indexed_after_entries;
    }

    // Indexes the open folder unless it is indexed; false when it cannot be watched or read.
    bool add(int folder_fd, const struct stat& folder) {
        std::lock_guard lock(mutex_);
        take_notices();
        if (watch_of_.contains({folder.st_dev, folder.st_ino})) return true;  // by another thread meanwhile
        // Watched before it is read: a change made during the read is in the queue.
        const int watch = notices_.watch("/proc/self/fd/" + std::to_string(folder_fd), kChanges);
        if (watch < 0) return false;
        Index index;
        index.device = folder.st_dev;
        index.inode = folder.st_ino;
        index.used = ++clock_;
        if (!each_entry(folder_fd, [&](std::string_view name) { index.add(name); })) {
            forget(watch);
            return false;
        }
        drop(watch);  // the same watch is never two indexes
        indexes_.emplace(watch, std::move(index));
        watch_of_[{folder.st_dev, folder.st_ino}] = watch;
        entries_read_.erase({folder.st_dev, folder.st_ino});
        if (indexes_.size() > kMostIndexed) evict_oldest();
        return true;
    }

private:
    // Brings every index up to date with the changes queued so far.
    void take_notices() {
        if (!notices_.take([this](const inotify_event& e) { apply(e); })) {
            indexes_.clear();  // notices may be lost: trust no index
            watch_of_.clear();
        }
    }

    void apply(const inotify_event& e) {
        if (e.mask & IN_IGNORED) {  // the folder is gone (or no longer watched)
            drop(e.wd);
            return;
        }
        const auto it = indexes_.find(e.wd);
        if (it == indexes_.end() || e.len == 0) return;
        const std::string_view name(e.name);
        if (e.mask & (IN_CREATE | IN_MOVED_TO)) it->second.add(name);
        if (e.mask & (IN_DELETE | IN_MOVED_FROM)) it->second.remove(name);
    }

    void drop(int watch) {
        const auto it = indexes_.find(watch);
        if (it == indexes_.end()) return;
        watch_of_.erase({it->second.device, it->second.inode});
        indexes_.erase(it);
    }

    void forget(int watch) {
        drop(watch);
        notices_.unwatch(watch);
    }

    void evict_oldest() {
        auto oldest = indexes_.begin();
        for (auto it = indexes_.begin(); it != indexes_.end(); ++it)
            if (it->second.used < oldest->second.used) oldest = it;
        forget(oldest->first);
    }

    std::mutex mutex_;
    notices::ChangeNotices notices_;
    uint64_t clock_ = 0;
    std::unordered_map<int, Index> indexes_;            // by watch
    std::map<std::pair<dev_t, ino_t>, int> watch_of_;  // folder -> watch
    std::map<std::pair<dev_t, ino_t>, size_t> entries_read_;  // folders not indexed yet
};

Indexes& indexes() {
    static Indexes* all = new Indexes;  // never destroyed: look-ups may run during exit
    return *all;
}

}  // namespace

std::optional<std::string> case_free_entry(int folder_fd, std::string_view name) {
    struct stat folder;
    if (::fstat(folder_fd, &folder) != 0) return std::nullopt;
    std::optional<std::string> found;
    if (indexes().find(folder, name, found)) return found;
    size_t count = 0;
    if (!each_entry(folder_fd, [&](std::string_view entry) {
            ++count;
            if (same_name(entry, name) && (!found || entry < *found)) found = std::string(entry);
        }))
        return std::nullopt;
    if (indexes().read_in_full(folder, count)) indexes().add(folder_fd, folder);
    return found;
}

void index_case_free(int folder_fd) {
    struct stat folder;
    if (::fstat(folder_fd, &folder) == 0) indexes().add(folder_fd, folder);
}

}  // namespace vestra::platform::fs::detail
