#pragma once
// A lock by key on the machine that every process honours, for callers that must
// take turns over one thing. Its files lie in the machine's own "locks" folder,
// beside the store: no path a caller can name reaches there (only the drives),
// so no site owner can hold, replace or remove one. A lock that is not taken
// within the machine setting "lock_wait_seconds" raises kLockNotTaken; the
// caller never goes on unlocked.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::platform::machine {

// "The process cannot access the file because another process has locked a
// portion of the file."
inline constexpr int32_t kLockNotTaken = static_cast<int32_t>(0x80070021);

class MachineKeyLock {
public:
    // Waits while another holder has the key (keys compare byte for byte), at
    // most "lock_wait_seconds" or the wait given.
    MachineKeyLock(Machine& machine, std::string_view key);
    MachineKeyLock(Machine& machine, std::string_view key, std::chrono::milliseconds wait);
    ~MachineKeyLock();
    MachineKeyLock(const MachineKeyLock&) = delete;
    MachineKeyLock& operator=(const MachineKeyLock&) = delete;

private:
    std::filesystem::path file_;
    int fd_ = -1;
};

}  // namespace vestra::platform::machine
