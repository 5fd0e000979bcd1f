// Locks by key on the machine: one holder per key, a bounded wait, and no file
// left behind.
#include "platform/machine/named_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "support/temp_machine.h"

namespace vestra::platform::machine {
namespace {

using NamedLockTest = testing::TempMachine;

int32_t error_of(Machine& machine, std::string_view key) {
    try {
        NamedLock lock(machine, key);
        return 0;
    } catch (const base::Error& e) {
        return e.number();
    }
}

TEST_F(NamedLockTest, OneHolderPerKeyAndTheWaitHasAnEnd) {
    machine->set_setting("lock_wait_seconds", "0");
    {
        const NamedLock held(*machine, "account:alice");
        EXPECT_EQ(error_of(*machine, "account:alice"), kLockNotTaken);
        EXPECT_EQ(error_of(*machine, "account:bob"), 0);
        // Out of reach of every Windows path: beside the drives, not on one.
        ASSERT_TRUE(std::filesystem::is_directory(machine->root() / "locks"));
    }
    EXPECT_EQ(error_of(*machine, "account:alice"), 0);
    EXPECT_TRUE(std::filesystem::is_empty(machine->root() / "locks"));
}

// A waiter gets the lock once the holder lets it go, never before.
TEST_F(NamedLockTest, AWaiterTakesTheLockWhenItIsLetGo) {
    std::optional<NamedLock> held(std::in_place, *machine, "k");
    std::atomic<bool> released{false}, taken_while_held{false};
    std::thread waiter([&] {
        auto own = Machine::open(machine->root());
        const NamedLock lock(*own, "k");
        taken_while_held = !released;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    released = true;
    held.reset();
    waiter.join();
    EXPECT_FALSE(taken_while_held);
    EXPECT_TRUE(std::filesystem::is_empty(machine->root() / "locks"));
}

}  // namespace
}  // namespace vestra::platform::machine
