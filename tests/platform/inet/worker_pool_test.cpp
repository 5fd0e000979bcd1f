/*
 * Checks WorkerPool: try_run either gives a job to a worker at once or returns false, and never
 * queues it. Workers are added up to the pool's maximum and end after sitting idle. A job's second
 * callable runs once the job is done, and from inside it the worker already counts as free.
 * shutdown waits for running jobs and then refuses new ones. Jobs are held on a shared future and
 * counted in with a latch, so the tests know exactly how many workers are busy.
 */
#include "platform/inet/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>

namespace vestra::platform::inet {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Repeats `step` until it gives true, at most for a generous while.
template <typename Step>
bool within_bound(Step step) {
    // A 20-second bound turns a stuck pool into a failed test instead of a hang.
    const auto until = Clock::now() + 20s;
    while (Clock::now() < until) {
        if (step()) return true;
        std::this_thread::yield();
    }
    return false;
}

TEST(WorkerPool, RunsAtOnceUpToTheMostAndRefusesBeyond) {
    // At most two workers; the 50 ms is the idle life the test later waits out.
    WorkerPool pool(2, 50ms);
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    // The latch ensures both jobs are running before workers() is read, so the count of 2 is not
    // racing thread start.
    std::latch started(2);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(pool.try_run([&] {
            started.count_down();
            released.wait();
        }));
    started.wait();
    EXPECT_EQ(pool.workers(), 2u);
    bool ran = false;
    // `ran` is checked at the very end: a refused job must never run later either.
    EXPECT_FALSE(pool.try_run([&] { ran = true; })) << "every worker is busy: refused, not queued";
    release.set_value();

    // A freed worker takes the next job; idle ones end after their idle life.
    std::promise<int> answered;
    // Retried, because a worker is free again only some time after release is set.
    ASSERT_TRUE(within_bound([&] { return pool.try_run([&] { answered.set_value(7); }); }));
    EXPECT_EQ(answered.get_future().get(), 7);
    ASSERT_TRUE(within_bound([&] { return pool.workers() == 0; })) << "idle workers end";
    std::promise<void> again;
    EXPECT_TRUE(pool.try_run([&] { again.set_value(); })) << "a new worker is added after the others ended";
    again.get_future().wait();
    EXPECT_FALSE(ran);
}

TEST(WorkerPool, WhatAJobPublishesIsSeenOnlyOnceItsWorkerIsFree) {
    // One worker: a job sent the moment the first one's result is out must be taken.
    WorkerPool pool(1);
    std::promise<bool> second_taken;
    std::promise<void> second_ran;
    // With one worker, the second callable runs after the empty job; a try_run made from inside it
    // must be accepted, so the worker is free by then.
    ASSERT_TRUE(pool.try_run([] {}, [&] { second_taken.set_value(pool.try_run([&] { second_ran.set_value(); })); }));
    EXPECT_TRUE(second_taken.get_future().get());
    EXPECT_EQ(second_ran.get_future().wait_for(20s), std::future_status::ready);
}

TEST(WorkerPool, ShutdownWaitsForRunningJobsAndRefusesNewOnes) {
    std::atomic<int> finished = 0;
    WorkerPool pool(4);
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::latch started(4);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(pool.try_run([&] {
            started.count_down();
            released.wait();
            ++finished;
        }));
    started.wait();
    // shutdown blocks, so it runs on another thread while the test holds the jobs.
    auto shutdown = std::async(std::launch::async, [&] { pool.shutdown(); });
    // It cannot end while the jobs are held.
    EXPECT_EQ(shutdown.wait_for(50ms), std::future_status::timeout);
    EXPECT_EQ(finished, 0);
    release.set_value();
    ASSERT_EQ(shutdown.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(finished, 4);
    // After shutdown even an empty job is refused.
    EXPECT_FALSE(pool.try_run([] {}));
}

}  // namespace
}  // namespace vestra::platform::inet
