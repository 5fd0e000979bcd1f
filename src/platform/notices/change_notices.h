#pragma once
// A queue of the kernel's change notices (inotify) for the folders a user of it
// watches. Notices of every process's changes are queued before the changing
// call returns, so a read of the queue that finds nothing means nothing changed
// since the last read. One queue per user of it per process; not thread-safe.
#include <sys/inotify.h>

#include <cstdint>
#include <functional>
#include <string>

namespace vestra::platform::notices {

class ChangeNotices {
public:
    ChangeNotices() = default;
    ~ChangeNotices();
    ChangeNotices(const ChangeNotices&) = delete;
    ChangeNotices& operator=(const ChangeNotices&) = delete;

    // Watches the folder at `path` for `mask`; the watch's number, or -1 when it
    // cannot be watched. Call take() first: it is what tells of lost notices.
    int watch(const std::string& path, uint32_t mask);
    void unwatch(int watch);

    // Hands each notice queued so far to `each`, with one read when there is none.
    // False when notices may have been lost (the queue overflowed or failed, or the
    // process forked: a child shares its parent's queue, and reading it would take
    // notices the parent needs): every watch is gone then, and what the caller
    // built from them is not to be trusted.
    bool take(const std::function<void(const inotify_event&)>& each);

private:
    void restart();

    uint64_t owner_ = UINT64_MAX;  // the process the queue belongs to
    int queue_ = -1;
};

}  // namespace vestra::platform::notices
