#pragma once
// Seeing a call wait for a machine lock that a test holds: while the test holds
// one lock, the machine's locks folder holds that one file, and every waiter
// keeps it open while it waits.
#include <filesystem>

namespace vestra::testing {

// The one lock file of a machine (the lock the test holds); an empty path when
// the locks folder does not hold exactly one.
std::filesystem::path held_lock_file(const std::filesystem::path& machine_root);
// How many descriptors, of any process, refer to `file` now.
int descriptors_of(const std::filesystem::path& file);
// Waits, at most about 30 seconds, until `count` descriptors refer to `file`.
bool await_descriptors(const std::filesystem::path& file, int count);

}  // namespace vestra::testing
