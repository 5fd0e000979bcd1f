// Locks by key on the machine: one holder per key across processes, a bounded
// wait, a waiter that gets the lock only once it is let go, and no file left
// behind.
#include "platform/machine/machine_key_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/lock_watch.h"
#include "support/temp_machine.h"

namespace vestra::platform::machine {
namespace {

using MachineKeyLockTest = testing::TempMachine;

int32_t error_of(Machine& machine, std::string_view key) {
    try {
        MachineKeyLock lock(machine, key);
        return 0;
    } catch (const base::Error& e) {
        return e.number();
    }
}

// Another process that takes `key` on its own connection to the machine, says
// so, and holds it until let go.
class HolderProcess {
public:
    HolderProcess(const std::filesystem::path& root, const std::string& key) {
        int held[2], release[2];
        if (::pipe(held) != 0 || ::pipe(release) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(held[0]);
            ::close(release[1]);
            int status = 1;
            try {
                auto own = Machine::open(root);
                const MachineKeyLock lock(*own, key, std::chrono::seconds(30));
                status = ::write(held[1], "h", 1) == 1 ? 0 : 1;
                char c;
                while (::read(release[0], &c, 1) < 0 && errno == EINTR) {
                }
            } catch (...) {
            }
            ::_exit(status);
        }
        ::close(held[1]);
        ::close(release[0]);
        release_ = release[1];
        char c;
        holding_ = ::read(held[0], &c, 1) == 1;
        ::close(held[0]);
    }
    ~HolderProcess() { let_go(); }

    bool holding() const { return holding_; }
    // Lets it go and waits for it to end; true when it ended well.
    bool let_go() {
        if (pid_ <= 0) return false;
        ::close(release_);
        int status = 0;
        const bool ended = ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        pid_ = -1;
        return ended;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool holding_ = false;
};

TEST_F(MachineKeyLockTest, OneHolderPerKeyAcrossProcessesAndTheWaitHasAnEnd) {
    machine->set_setting("lock_wait_seconds", "0");
    HolderProcess holder(machine->root(), "account:alice");
    ASSERT_TRUE(holder.holding());
    EXPECT_EQ(error_of(*machine, "account:alice"), kLockNotTaken);
    EXPECT_EQ(error_of(*machine, "account:bob"), 0);
    // Out of reach of every Windows path: beside the drives, not on one.
    ASSERT_TRUE(std::filesystem::is_directory(machine->root() / "locks"));
    EXPECT_TRUE(holder.let_go());
    EXPECT_EQ(error_of(*machine, "account:alice"), 0);
    EXPECT_TRUE(std::filesystem::is_empty(machine->root() / "locks"));
}

// A waiter, seen waiting, gets the lock once the holder lets it go, never before.
TEST_F(MachineKeyLockTest, AWaiterTakesTheLockWhenItIsLetGo) {
    HolderProcess holder(machine->root(), "k");
    ASSERT_TRUE(holder.holding());
    std::atomic<bool> let_go{false}, taken{false}, taken_while_held{false};
    std::thread waiter([&, root = machine->root()] {
        auto own = Machine::open(root);
        try {
            const MachineKeyLock lock(*own, "k", std::chrono::seconds(60));
            taken = true;
            taken_while_held = !let_go;
        } catch (const base::Error&) {
        }
    });
    EXPECT_TRUE(testing::lock_waiter_seen(machine->root()));
    let_go = true;
    EXPECT_TRUE(holder.let_go());
    waiter.join();
    EXPECT_TRUE(taken);
    EXPECT_FALSE(taken_while_held);
    EXPECT_TRUE(std::filesystem::is_empty(machine->root() / "locks"));
}

}  // namespace
}  // namespace vestra::platform::machine
