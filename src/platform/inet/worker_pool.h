#pragma once
// Threads added as work comes, up to a most: a job runs at once on an idle worker
// or on a new one, or is refused; it never waits in a queue. A worker left idle
// for a while ends, so a burst leaves no threads behind.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace vestra::platform::inet {

class WorkerPool {
public:
    explicit WorkerPool(size_t most, std::chrono::milliseconds idle_life = std::chrono::seconds(30));
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False when `most` workers are all busy (or the pool is shutting down).
    // `then` runs on the same worker once it counts as idle again, so what it
    // makes visible (an answer) is never seen before the worker can take a job.
    bool try_run(std::function<void()> job, std::function<void()> then = {});
    // Refuses new jobs and waits for the workers to finish theirs.
    void shutdown();

    size_t workers() const;

private:
    struct Slot {
        std::thread thread;
        bool done = false;
    };
    struct Job {
        std::function<void()> run, then;
    };
    void work(std::list<Slot>::iterator slot, Job job);
    // The slots of workers that have ended, taken with the lock held and joined
    // after it.
    std::list<Slot> take_done();

    const size_t most_;
    const std::chrono::milliseconds idle_life_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable ended_;
    std::deque<Job> handed_;  // never more than the idle workers
    std::list<Slot> slots_;
    size_t workers_ = 0;
    size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace vestra::platform::inet
