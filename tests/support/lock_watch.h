#pragma once
// Seeing a call wait for a machine lock: a holder of a lock keeps its lock file
// open, and so does every caller trying for the same lock, so more openers of
// one file of the machine's locks folder than holders mean a waiter. Tests use
// it to make an overlap explicit instead of hoping a pause makes one.
#include <chrono>
#include <filesystem>

namespace vestra::testing {

// Waits (polling, at most `limit`) until some lock file of the machine at
// `machine_root` is open twice at once; false when that was never seen.
bool lock_waiter_seen(const std::filesystem::path& machine_root,
                      std::chrono::milliseconds limit = std::chrono::seconds(30));

// The one lock file of a machine (the lock the test holds); an empty path when
// the locks folder does not hold exactly one.
std::filesystem::path held_lock_file(const std::filesystem::path& machine_root);
// How many descriptors, of any process we may look into, refer to `file` now.
int descriptors_of(const std::filesystem::path& file);
// Waits, at most about 30 seconds, until `count` descriptors refer to `file`.
bool await_descriptors(const std::filesystem::path& file, int count);

}  // namespace vestra::testing
