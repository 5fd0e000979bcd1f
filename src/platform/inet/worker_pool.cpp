/*
 * Runs each job on a thread at once or refuses it. try_run either hands the job to an idle worker
 * through handed_ and wake_, or starts a thread in a new slot while workers_ is below most_. Each
 * worker loops in work, counting itself idle after a job and waiting up to idle_life_ for another,
 * and ends on a timeout or a stop. Ended slots are spliced out under mutex_ and joined after it is
 * released.
 */
#include "platform/inet/worker_pool.h"

#include <system_error>

namespace vestra::platform::inet {

WorkerPool::WorkerPool(size_t most, std::chrono::milliseconds idle_life) : most_(most), idle_life_(idle_life) {}

WorkerPool::~WorkerPool() { shutdown(); }

size_t WorkerPool::workers() const {
    const std::lock_guard lock(mutex_);
    return workers_;
}

std::list<WorkerPool::Slot> WorkerPool::take_done() {
    std::list<Slot> done;
    for (auto it = slots_.begin(); it != slots_.end();) {
        const auto next = std::next(it);
        if (it->done) done.splice(done.end(), slots_, it);
        it = next;
    }
    return done;
}

bool WorkerPool::try_run(std::function<void()> run, std::function<void()> then) {
    Job job{std::move(run), std::move(then)};
    std::list<Slot> done;
    bool taken = true;
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) return false;
        done = take_done();
        // Only when idle workers outnumber the jobs already handed over is one sure to take this
        // job. With one idle worker and one job waiting, the check fails, so a thread is started
        // or the job refused.
        if (idle_ > handed_.size()) {
            handed_.push_back(std::move(job));
            wake_.notify_one();
        } else if (workers_ < most_) {
            const auto slot = slots_.emplace(slots_.end());
            try {
                slot->thread = std::thread(&WorkerPool::work, this, slot, std::move(job));
                ++workers_;
            } catch (const std::system_error&) {
                slots_.erase(slot);  // the system has no thread to give: as if all were busy
                taken = false;
            }
        } else {
            taken = false;
        }
    }
    // A join blocks until the thread has returned, so it stays outside the lock.
    for (Slot& slot : done) slot.thread.join();
    return taken;
}

void WorkerPool::work(std::list<Slot>::iterator slot, Job job) {
    std::unique_lock lock(mutex_, std::defer_lock);
    for (;;) {
        job.run();
        lock.lock();
        // The worker is counted idle before `then` runs, so try_run can hand it a job as soon as
        // what `then` publishes is seen.
        ++idle_;
        lock.unlock();
        if (job.then) job.then();
        job = Job{};  // what it holds goes before the wait, outside the lock
        lock.lock();
        const bool woken = wake_.wait_for(lock, idle_life_, [this] { return !handed_.empty() || stopping_; });
        --idle_;
        // A timeout, or a stop with nothing handed over, ends the worker. On a stop, jobs already
        // handed over still run first.
        if (!woken || handed_.empty()) break;
        job = std::move(handed_.front());
        handed_.pop_front();
        lock.unlock();
    }
    // The wait has taken the lock again, so shutdown and take_done see the count and the done flag
    // change together.
    --workers_;
    slot->done = true;
    ended_.notify_all();
}

void WorkerPool::shutdown() {
    std::list<Slot> all;
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        wake_.notify_all();
        // Once the count is zero, every slot is done and can be moved out and joined.
        ended_.wait(lock, [this] { return workers_ == 0; });
        all.swap(slots_);
    }
    for (Slot& slot : all) slot.thread.join();
}

}  // namespace vestra::platform::inet
