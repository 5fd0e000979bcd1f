/*
 * Takes an account's work lock on a separate thread with its own machine connection, and keeps
 * that thread waiting until the destructor releases it. The constructor blocks on one promise
 * until the lock is held or taking it throws. The destructor fulfils a second promise and joins
 * the thread.
 */
#include "support/held_turn.h"

#include "accounts/windows/account_work_lock.h"
#include "platform/machine/machine.h"

namespace vestra::testing {

HeldTurn::HeldTurn(const std::filesystem::path& machine_root, std::string account) {
    std::promise<void> taken;
    auto held = taken.get_future();
    holder_ = std::thread([this, &taken, machine_root, account = std::move(account)] {
        auto released = release_.get_future();
        try {
            auto machine = platform::machine::Machine::open(machine_root);
            const accounts::windows::AccountWorkLock turn(*machine, account);
            taken.set_value();
            released.wait();
        } catch (...) {
            taken.set_exception(std::current_exception());
        }
    });
    try {
        // `taken` lives on the constructor's stack, and the thread touches it only before this
        // get() returns. On failure the thread has already ended, so it is joined before
        // rethrowing; an unjoined std::thread would terminate the program.
        held.get();
    } catch (...) {
        holder_.join();
        throw;
    }
}

HeldTurn::~HeldTurn() {
    release_.set_value();
    holder_.join();
}

}  // namespace vestra::testing
