#pragma once
// Whether a store's files may have changed since an earlier look, told by the
// kernel's change notices: every commit, by any process, writes the database or
// its -wal file, and the notice is queued before the write returns. So a look
// costs one read of the notice queue while nothing changed.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace vestra::platform::machine {

// A number that differs from every earlier one for `database` (an absolute path)
// once its files may have changed (written, created, deleted or renamed, or the
// folder itself moved or gone); nullopt when they cannot be watched.
std::optional<uint64_t> store_files_stamp(const std::filesystem::path& database);

}  // namespace vestra::platform::machine
