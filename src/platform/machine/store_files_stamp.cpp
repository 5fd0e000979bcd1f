#include "platform/machine/store_files_stamp.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/notices/change_notices.h"

namespace vestra::platform::machine {
namespace {

constexpr uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                              IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// What SQLite writes when a commit changes the database: the -wal file in WAL
// mode, the database itself and its -journal otherwise.
constexpr const char* kSuffixes[] = {"", "-wal", "-journal"};

// The watched folders of one process.
class StoreFolders {
public:
    std::optional<uint64_t> stamp(const std::string& folder, const std::string& name) {
        std::lock_guard lock(mutex_);
        if (asks_ < store_watched_after_asks) {
            ++asks_;
            return std::nullopt;
        }
        if (!notices_.take([this](const inotify_event& e) { apply(e); })) {
            folders_.clear();
            watch_of_.clear();
        }
        auto at = watch_of_.find(folder);
        if (at == watch_of_.end()) {
            const int watch = notices_.watch(folder, kChanges);
            if (watch < 0) return std::nullopt;
            // A folder watched anew starts with a number never given before: what
            // changed while it was not watched is not missed.
            folders_[watch] = Folder{folder, {}, ++last_};
            at = watch_of_.emplace(folder, watch).first;
        }
        Folder& watched = folders_.at(at->second);
        if (!watched.names.contains(name)) {
            for (const char* suffix : kSuffixes) watched.names.insert(name + suffix);
            // Changes before this name was watched were not counted.
            watched.stamp = ++last_;
        }
        return watched.stamp;
    }

private:
    struct Folder {
        std::string path;
        std::set<std::string, std::less<>> names;
        uint64_t stamp = 0;
    };

    void apply(const inotify_event& e) {
        const auto it = folders_.find(e.wd);
        if (it == folders_.end()) return;
        if (e.mask & IN_IGNORED) {  // the folder is gone (or no longer watched)
            watch_of_.erase(it->second.path);
            folders_.erase(it);
            return;
        }
        if (e.len == 0 || it->second.names.contains(std::string_view(e.name))) it->second.stamp = ++last_;
    }

    std::mutex mutex_;
    notices::ChangeNotices notices_;
    uint64_t asks_ = 0;
    uint64_t last_ = 0;
    std::unordered_map<int, Folder> folders_;  // by watch
    std::map<std::string, int> watch_of_;      // folder -> watch
};

StoreFolders& store_folders() {
    static auto* all = new StoreFolders;  // never destroyed: stores may be closed during exit
    return *all;
}

}  // namespace

std::optional<uint64_t> store_files_stamp(const std::string& folder, const std::string& name) {
    return store_folders().stamp(folder, name);
}

}  // namespace vestra::platform::machine
