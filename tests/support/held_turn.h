#pragma once
// An account's turn held by another call: a thread of its own, on its own
// connection to the machine, takes it and holds it until this goes away. (A
// turn taken by the test's own thread would let the test's calls go on, as a
// call's own members do.)
#include <filesystem>
#include <future>
#include <string>
#include <thread>

namespace vestra::testing {

class HeldTurn {
public:
    // Returns once the turn is held; raises what taking it raised.
    HeldTurn(const std::filesystem::path& machine_root, std::string account);
    ~HeldTurn();
    HeldTurn(const HeldTurn&) = delete;
    HeldTurn& operator=(const HeldTurn&) = delete;

private:
    std::promise<void> release_;
    std::thread holder_;
};

}  // namespace vestra::testing
