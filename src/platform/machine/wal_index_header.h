#pragma once
// The header of a WAL store's shared index, read where SQLite has the index
// mapped: every commit, by any connection of any process, writes a new header
// there, so an unchanged header means nothing was committed since it was last
// read, and telling so costs no system call. SQLite itself decides the same
// way at the start of each read transaction.
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <optional>

namespace vestra::platform::machine {

class WalIndexHeader {
public:
    using Bytes = std::array<uint8_t, 48>;

    // The index of the connection's main database as SQLite has it mapped (it
    // stays mapped while the connection is open in WAL mode); nullopt when it
    // has none mapped.
    static std::optional<WalIndexHeader> of(sqlite3* db);

    // The header as it stands; nullopt while a writer is between its two copies
    // or the index is not built yet.
    std::optional<Bytes> read() const;

private:
    explicit WalIndexHeader(const volatile void* index) : index_(index) {}

    const volatile void* index_;
};

}  // namespace vestra::platform::machine
