#include "platform/inet/worker_pool.h"

#include <gtest/gtest.h>

#include <future>
#include <latch>

namespace vestra::platform::inet {
namespace {

using namespace std::chrono_literals;

TEST(WorkerPool, RunsAtOnceUpToTheMostAndRefusesBeyond) {
    WorkerPool pool(2, 50ms);
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::latch started(2);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(pool.try_run([&] {
            started.count_down();
            released.wait();
        }));
    started.wait();
    EXPECT_EQ(pool.workers(), 2u);
    bool ran = false;
    EXPECT_FALSE(pool.try_run([&] { ran = true; })) << "every worker is busy: refused, not queued";
    release.set_value();

    // A freed worker takes the next job; idle ones end after their idle life.
    std::promise<int> answered;
    while (!pool.try_run([&] { answered.set_value(7); })) std::this_thread::yield();
    EXPECT_EQ(answered.get_future().get(), 7);
    while (pool.workers() > 0) std::this_thread::sleep_for(10ms);
    std::promise<void> again;
    EXPECT_TRUE(pool.try_run([&] { again.set_value(); })) << "a new worker is added after the others ended";
    again.get_future().wait();
    EXPECT_FALSE(ran);
}

TEST(WorkerPool, ShutdownWaitsForRunningJobsAndRefusesNewOnes) {
    std::atomic<int> finished = 0;
    WorkerPool pool(4);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(pool.try_run([&] {
            std::this_thread::sleep_for(20ms);
            ++finished;
        }));
    pool.shutdown();
    EXPECT_EQ(finished, 4);
    EXPECT_FALSE(pool.try_run([] {}));
}

}  // namespace
}  // namespace vestra::platform::inet
