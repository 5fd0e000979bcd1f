#pragma once
// Seeing a machine lock waited for: a holder of a lock keeps its lock file open,
// and so does a caller that is trying for the same lock, so two openers of one
// file of the machine's locks folder, in any processes of ours, mean a waiter.
// Tests use it to make an overlap explicit instead of hoping a pause makes one.
#include <chrono>
#include <filesystem>

namespace vestra::testing {

// Waits (polling, at most `limit`) until some lock file of the machine at
// `machine_root` is open twice at once; false when that was never seen.
bool lock_waiter_seen(const std::filesystem::path& machine_root,
                      std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace vestra::testing
