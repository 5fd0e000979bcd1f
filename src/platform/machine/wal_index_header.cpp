#include "platform/machine/wal_index_header.h"

#include <atomic>
#include <cstring>

namespace vestra::platform::machine {
namespace {

// SQLite keeps the header twice, one copy after the other, and writes the
// second before the first; a reader that finds them equal has a whole one.
constexpr size_t kCopy = sizeof(WalIndexHeader::Bytes);
constexpr size_t kInitialized = 12;     // the isInit byte of a copy
constexpr int kFirstRegion = 32 * 1024;  // the size SQLite maps the index in

}  // namespace

std::optional<WalIndexHeader> WalIndexHeader::of(sqlite3* db) {
    // Through SQLite's own file object: a descriptor of ours on its files would
    // drop SQLite's locks on them when closed (POSIX locks are per process).
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods ||
        file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)
        return std::nullopt;
    volatile void* region = nullptr;
    if (file->pMethods->xShmMap(file, 0, kFirstRegion, 0, &region) != SQLITE_OK || !region) return std::nullopt;
    return WalIndexHeader(region);
}

std::optional<WalIndexHeader::Bytes> WalIndexHeader::read() const {
    const auto* shared = static_cast<const volatile uint8_t*>(index_);
    uint8_t copies[2 * kCopy];
    for (size_t i = 0; i < kCopy; ++i) copies[i] = shared[i];
    std::atomic_thread_fence(std::memory_order_acquire);
    for (size_t i = kCopy; i < sizeof copies; ++i) copies[i] = shared[i];
    if (std::memcmp(copies, copies + kCopy, kCopy) != 0 || copies[kInitialized] == 0) return std::nullopt;
    Bytes header;
    std::memcpy(header.data(), copies, kCopy);
    return header;
}

}  // namespace vestra::platform::machine
