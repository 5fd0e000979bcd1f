#pragma once
// Whether a store's files may have changed since an earlier look, told by the
// kernel's change notices: every commit, by any process, writes the database or
// its -wal file, and the notice is queued before the write returns. So a look
// costs one read of the notice queue while nothing changed.
// A process only watches once it has asked often: the kernel takes some
// milliseconds to tear a watch down when the process ends, more than a short
// process saves by it.
#include <cstdint>
#include <string>
#include <optional>

namespace vestra::platform::machine {

// Looks a process makes before it watches; until then every look says nullopt.
inline constexpr uint64_t store_watched_after_asks = 256;

// A number that differs from every earlier one for the database `name` in
// `folder` (an absolute path) once its files may have changed (written, created,
// deleted or renamed, or the folder itself moved or gone); nullopt when they are
// not (yet) watched.
std::optional<uint64_t> store_files_stamp(const std::string& folder, const std::string& name);

}  // namespace vestra::platform::machine
