#pragma once
// The machine's store: one SQLite database that holds what Windows keeps in its
// own stores. WAL and a busy time-out let separate processes share it safely.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/wal_index_header.h"

namespace vestra::platform::machine {

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;

    // Binding by position, from 1.
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, int64_t number);
    Statement& bind_blob(int index, const void* data, size_t size);
    Statement& bind_null(int index);

    // Steps once; true while a row is there.
    bool step();
    // Runs to the end (for statements without rows).
    void run();
    void reset();

    std::string text(int column) const;
    int64_t integer(int column) const;
    bool is_null(int column) const;
    std::vector<uint8_t> blob(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Store {
public:
    // Opens (creating when asked) the database file, mode 0600.
    Store(const std::filesystem::path& file, bool create);
    // Works on another Store's connection: `lent` points at its sqlite3 and keeps
    // that Store open while this one lives. Both are used by one thread.
    explicit Store(std::shared_ptr<void> lent);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    sqlite3* connection() const { return db_; }

    void exec(std::string_view sql);
    Statement prepare(std::string_view sql) { return Statement(db_, sql); }
    int64_t last_insert_id() const;
    int changes() const;

    // Differs from an earlier mark once anything in the database changed, by
    // this connection or another one (another process included), as far as
    // this connection can see it: inside a transaction, what the transaction
    // sees. Costs no system call inside a transaction, or outside one while
    // nothing has been committed since the last look.
    struct ChangeMark {
        int64_t version = -1;  // the connection's data version: commits it has seen
        int64_t own = -1;      // rows this connection changed
        bool operator==(const ChangeMark&) const = default;
    };
    ChangeMark change_mark();

    // Brings one layer's tables up to date: `steps[i]` takes the layer from
    // version i to i + 1. Each layer keeps its own version, so layers add tables
    // without knowing of each other. Cheap once done (checked once per Store).
    void migrate(std::string_view layer, const std::vector<std::string_view>& steps);
    bool migrated(std::string_view layer) const;

    // A write transaction taken at once (BEGIN IMMEDIATE), rolled back unless
    // committed. Inside another one it is a savepoint of it: its commit keeps its
    // changes for the outer one to commit.
    class Transaction {
    public:
        explicit Transaction(Store& store);
        ~Transaction();
        void commit();

    private:
        Store& store_;
        bool nested_;
        bool done_ = false;
    };

    // One read transaction over several statements, so that they see one state
    // of the store and take its file locks once; nothing when a transaction is
    // already open.
    class Reading {
    public:
        explicit Reading(Store& store);
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

    private:
        Store& store_;
        bool began_ = false;
    };

private:
    std::shared_ptr<void> lent_;  // what keeps a borrowed connection open
    sqlite3* db_ = nullptr;
    std::vector<std::string> migrated_;
    bool wal_ = false;
    std::optional<WalIndexHeader> wal_header_;
    std::optional<WalIndexHeader::Bytes> looked_at_;  // the index's header at the last look at data_version
};

}  // namespace vestra::platform::machine
