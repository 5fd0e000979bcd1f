/*
 * Keeps one inotify queue, opened by the first watch and tied by a fork count to the process that
 * opened it. watch(), unwatch() and take() each compare that count with owner_. In a forked child,
 * unwatch() does nothing and watch() or take() drop the inherited queue through restart(), with
 * take() then reporting loss once. take() drains the queue until a read finds nothing, and treats
 * an overflow or a failed read as loss.
 */
#include "platform/notices/change_notices.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace vestra::platform::notices {
namespace {

std::atomic<uint64_t> forks{0};

// Which process this is, as a count of forks: cheaper than getpid(), a system
// call, on every look.
uint64_t this_process() {
    // Registers the child-side atfork handler once, on first use; if registration fails, the
    // process id is used as the mark instead.
    static const bool counting = [] { return ::pthread_atfork(nullptr, nullptr, [] { ++forks; }) == 0; }();
    return counting ? forks.load(std::memory_order_relaxed) : static_cast<uint64_t>(::getpid());
}

}  // namespace

ChangeNotices::~ChangeNotices() {
    if (queue_ >= 0) ::close(queue_);
}

void ChangeNotices::restart() {
    if (queue_ >= 0) ::close(queue_);
    queue_ = -1;
    owner_ = this_process();
}

int ChangeNotices::watch(const std::string& path, uint32_t mask) {
    if (owner_ != this_process()) restart();
    if (queue_ < 0) queue_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (queue_ < 0) return -1;
    return ::inotify_add_watch(queue_, path.c_str(), mask);
}

void ChangeNotices::unwatch(int watch) {
    if (queue_ >= 0 && owner_ == this_process()) ::inotify_rm_watch(queue_, watch);
}

bool ChangeNotices::take(const std::function<void(const inotify_event&)>& each) {
    if (owner_ != this_process()) {
        const bool had_queue = queue_ >= 0;
        restart();
        // A child with no inherited queue has lost nothing, so only a queue held across a fork
        // reports loss.
        if (had_queue) return false;
    }
    if (queue_ < 0) return true;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(queue_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // EAGAIN on the non-blocking queue means every notice queued so far has been handed
            // over.
            if (n == 0 || errno == EAGAIN) return true;
            restart();
            return false;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // Each record is the fixed header followed by e->len bytes of name, so the next record
            // starts past both.
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) {
                restart();
                return false;
            }
            each(*e);
        }
    }
}

}  // namespace vestra::platform::notices
