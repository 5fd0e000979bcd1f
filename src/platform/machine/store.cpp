#include "platform/machine/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "platform/machine/wal_index_header.h"

namespace vestra::platform::machine {
namespace {

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw base::Error(base::errors::unspecified,
                      std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

// Compiled statements kept per connection: a statement lends an idle copy of
// the same text, and one is compiled only while every copy is in use (nested
// queries). A few idle copies per text are enough for any nesting we have.
class StatementCache {
public:
    sqlite3_stmt* lend(sqlite3* db, std::string_view sql) {
        std::lock_guard lock(mutex_);
        auto connection = idle_.find(db);
        if (connection == idle_.end()) return nullptr;
        auto copies = connection->second.find(sql);
        if (copies == connection->second.end() || copies->second.empty()) return nullptr;
        sqlite3_stmt* stmt = copies->second.back();
        copies->second.pop_back();
        return stmt;
    }

    void give_back(sqlite3* db, sqlite3_stmt* stmt) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        {
            std::lock_guard lock(mutex_);
            auto& texts = idle_[db];
            const std::string_view sql = sqlite3_sql(stmt);
            auto copies = texts.find(sql);
            if (copies == texts.end()) copies = texts.emplace(sql, std::vector<sqlite3_stmt*>()).first;
            if (copies->second.size() < kIdleCopies) {
                copies->second.push_back(stmt);
                return;
            }
        }
        sqlite3_finalize(stmt);
    }

    void drop(sqlite3* db) {
        std::lock_guard lock(mutex_);
        auto connection = idle_.find(db);
        if (connection == idle_.end()) return;
        for (auto& [sql, copies] : connection->second)
            for (sqlite3_stmt* stmt : copies) sqlite3_finalize(stmt);
        idle_.erase(connection);
    }

private:
    // Looked up by the caller's text without copying it.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    using ByText = std::unordered_map<std::string, std::vector<sqlite3_stmt*>, TextHash, std::equal_to<>>;

    static constexpr size_t kIdleCopies = 4;
    std::mutex mutex_;
    std::unordered_map<sqlite3*, ByText> idle_;
};

// Never destroyed: stores may be closed during static destruction.
StatementCache& statement_cache() {
    static auto* cache = new StatementCache;
    return *cache;
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    stmt_ = statement_cache().lend(db, sql);
    if (!stmt_ && sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                                     nullptr) != SQLITE_OK)
        fail(db, "machine store: prepare");
}

Statement::~Statement() {
    if (stmt_) statement_cache().give_back(db_, stmt_);
}

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }

Statement& Statement::bind(int index, std::string_view text) {
    if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_, "machine store: bind");
    return *this;
}

Statement& Statement::bind(int index, int64_t number) {
    if (sqlite3_bind_int64(stmt_, index, number) != SQLITE_OK) fail(db_, "machine store: bind");
    return *this;
}

Statement& Statement::bind_blob(int index, const void* data, size_t size) {
    if (sqlite3_bind_blob(stmt_, index, data, static_cast<int>(size), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_, "machine store: bind");
    return *this;
}

Statement& Statement::bind_null(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail(db_, "machine store: bind");
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, "machine store: step");
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::string Statement::text(int column) const {
    const auto* p = sqlite3_column_text(stmt_, column);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
}

int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::vector<uint8_t> Statement::blob(int column) const {
    const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
    return p ? std::vector<uint8_t>(p, p + sqlite3_column_bytes(stmt_, column)) : std::vector<uint8_t>();
}

Store::Store(const std::filesystem::path& file, bool create) {
    if (create) {
        // Create the file ourselves so that it is never readable by others.
        const int fd = ::open(file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0) throw base::Error(base::errors::path_not_found, "cannot create " + file.string());
        ::close(fd);
    } else if (!std::filesystem::exists(file)) {
        throw base::Error(base::errors::path_not_found, "no machine store at " + file.string());
    }
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw base::Error(base::errors::unspecified, "machine store: open: " + why);
    }
    sqlite3_busy_timeout(db_, 10000);
    // The -wal and -shm files stay when the last connection closes, so the next
    // process does not make them again (the -wal file emptied: see ~Store).
    int keep = 1;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
    {
        Statement mode(db_, "PRAGMA journal_mode=WAL");
        wal_ = mode.step() && mode.text(0) == "wal";
    }
    exec("PRAGMA synchronous=NORMAL");
    exec("PRAGMA foreign_keys=ON");
    // Recursive queries build temporary tables; keep them off the disk.
    exec("PRAGMA temp_store=MEMORY");
    exec("CREATE TABLE IF NOT EXISTS schema_versions (layer TEXT PRIMARY KEY, version INTEGER NOT NULL)");
}

Store::Store(std::shared_ptr<void> lent) : lent_(std::move(lent)), db_(static_cast<sqlite3*>(lent_.get())) {
    if (!db_) throw base::Error(base::errors::unspecified, "machine store: no connection lent");
    Statement mode(db_, "PRAGMA journal_mode");
    wal_ = mode.step() && mode.text(0) == "wal";
}

Store::~Store() {
    statement_cache().drop(db_);
    if (lent_) return;  // the lender closes it
    // The last connection to close empties the -wal file it keeps: the next
    // process would otherwise read every frame of it again at its first look.
    sqlite3_exec(db_, "PRAGMA journal_size_limit=0", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
}

void Store::exec(std::string_view sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string why = message ? message : "error";
        sqlite3_free(message);
        throw base::Error(base::errors::unspecified, "machine store: " + why);
    }
}

int64_t Store::last_insert_id() const { return sqlite3_last_insert_rowid(db_); }

int Store::changes() const { return sqlite3_changes(db_); }

Store::ChangeMark Store::change_mark() {
    // Inside a transaction SQLite compared the store with what it saw before when
    // the transaction began, and the transaction sees nothing newer: its counter
    // is up to date. A transaction begun but not yet reading begins its read with
    // data_version (its locks are taken then rather than at its first query).
    // Outside one, the counter is brought up to date by a read of data_version,
    // made only when the shared index's header has changed since the last.
    if (sqlite3_txn_state(db_, "main") == SQLITE_TXN_NONE) {
        if (!sqlite3_get_autocommit(db_)) {
            Statement(db_, "PRAGMA data_version").step();
        } else {
            // The header is read first: a commit after it changes the next one.
            const auto header = wal_header_ ? wal_header_->read() : std::nullopt;
            if (!header || header != looked_at_) {
                Statement(db_, "PRAGMA data_version").step();
                looked_at_ = header;
                // Mapped once the store has been read: its index exists by then.
                if (wal_ && !wal_header_) wal_header_ = WalIndexHeader::of(db_);
            }
        }
    }
    unsigned int version = 0;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
        fail(db_, "machine store: data version");
    return {version, sqlite3_total_changes64(db_)};
}

bool Store::migrated(std::string_view layer) const {
    return std::find(migrated_.begin(), migrated_.end(), layer) != migrated_.end();
}

void Store::migrate(std::string_view layer, const std::vector<std::string_view>& steps) {
    if (migrated(layer)) return;
    auto current = [&] {
        Statement q(db_, "SELECT version FROM schema_versions WHERE layer = ?");
        q.bind(1, layer);
        return q.step() ? static_cast<size_t>(q.integer(0)) : size_t{0};
    };
    if (current() < steps.size()) {
        Transaction tx(*this);
        // Another process may have migrated while we waited for the lock.
        for (size_t v = current(); v < steps.size(); ++v) exec(steps[v]);
        Statement up(db_, "INSERT INTO schema_versions(layer, version) VALUES(?, ?) "
                          "ON CONFLICT(layer) DO UPDATE SET version = excluded.version");
        up.bind(1, layer).bind(2, static_cast<int64_t>(steps.size())).run();
        tx.commit();
    }
    migrated_.emplace_back(layer);
}

Store::Reading::Reading(Store& store) : store_(store) {
    if (!sqlite3_get_autocommit(store_.db_)) return;
    Statement(store_.db_, "BEGIN").run();
    began_ = true;
}

Store::Reading::~Reading() {
    if (!began_ || sqlite3_get_autocommit(store_.db_)) return;
    try {
        Statement(store_.db_, "COMMIT").run();
    } catch (const base::Error&) {
        // Ending a read transaction gives nothing up: a failed COMMIT only needs the rollback.
        sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

Store::Transaction::Transaction(Store& store) : store_(store), nested_(sqlite3_get_autocommit(store.db_) == 0) {
    store_.exec(nested_ ? "SAVEPOINT nested" : "BEGIN IMMEDIATE");
}

Store::Transaction::~Transaction() {
    if (done_) return;
    sqlite3_exec(store_.db_, nested_ ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK", nullptr, nullptr, nullptr);
}

void Store::Transaction::commit() {
    store_.exec(nested_ ? "RELEASE nested" : "COMMIT");
    done_ = true;
}

}  // namespace vestra::platform::machine
