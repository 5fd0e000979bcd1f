// Times binding one site and reading its ServerBindings through the metabase
// against the same read done as one bare prepared SQLite query on the same
// store, and prints the ratio: the layer's own cost must stay under 3 times
// the bare query's.
// Usage: metabase_point_bench [reads per round, default 20000]
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "bench/support/scratch_dir.h"
#include "platform/machine/machine.h"
#include "platform/metabase/metabase.h"

namespace {

namespace fs = std::filesystem;
namespace metabase = vestra::platform::metabase;
using vestra::platform::machine::Machine;

// Shared by the store build and by the random picks, so every pick names a site that exists.
constexpr int kSites = 1000;

// Unlike the bind benchmark, each site gets only ServerBindings and no child node.
std::shared_ptr<Machine> machine_with_sites(const fs::path& root) {
    auto machine = Machine::create(root);
    auto service = metabase::bind(*machine, "IIS://127.0.0.1/W3SVC");
    for (int n = 1; n <= kSites; ++n) {
        auto site = service.create("IIsWebServer", std::to_string(n));
        site.put("ServerBindings", metabase::List{"10.0.0.1:80:s" + std::to_string(n) + ".example.com"});
        site.set_info();
    }
    return machine;
}

// read gets a site number and returns how many bindings it found. Both paths return 1 for every
// built site, so seen must equal reads.
template <typename Read>
double time_reads(int reads, Read read) {
    // The same seed on both paths means the layer and the bare query read the same sequence of
    // sites in each round.
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pick(1, kSites);
    size_t seen = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reads; ++i) seen += read(pick(random));
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (seen != static_cast<size_t>(reads)) throw std::runtime_error("a site read no binding");
    return s;
}

// The same read done plainly: one prepared point query over the node and its property.
class BareQuery {
public:
    // The store opens read-only without SQLite's per-connection mutex, and the statement is
    // prepared once for all reads. The join goes from the W3SVC node whose parent column is 1, to
    // its child named by the site number, to that child's ServerBindings property row. Any failure
    // throws with SQLite's message.
    explicit BareQuery(const fs::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db_,
                               "SELECT p.value FROM metabase_nodes s JOIN metabase_nodes n ON n.parent = s.id"
                               " JOIN metabase_properties p ON p.node = n.id"
                               " WHERE s.parent = 1 AND s.name = 'W3SVC' AND n.name = ? AND p.name = 'ServerBindings'",
                               -1, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("bare query: ") + sqlite3_errmsg(db_));
    }
    ~BareQuery() {
        sqlite3_finalize(stmt_);
        sqlite3_close(db_);
    }
    size_t read(int site) {
        const std::string name = std::to_string(site);
        // SQLITE_TRANSIENT makes SQLite keep its own copy of the name, so the local string may end
        // after this call.
        sqlite3_bind_text(stmt_, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        size_t rows = 0;
        // Rows are counted only when their value is non-empty, so an empty binding counts as not
        // found.
        while (sqlite3_step(stmt_) == SQLITE_ROW)
            rows += sqlite3_column_bytes(stmt_, 0) > 0 ? 1 : 0;
        // Resetting lets the next call rebind and step the same prepared statement from the start.
        sqlite3_reset(stmt_);
        return rows;
    }

private:
    // Both handles belong to this object; the destructor finalises the statement before closing
    // the database.
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    const long reads = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
    if (reads <= 0) {
        std::fprintf(stderr, "reads must be positive\n");
        return 2;
    }
    const vestra::bench::ScratchDir scratch("mbpoint");
    int rc = 0;
    try {
        auto machine = machine_with_sites(scratch.path());
        // This file lies at the machine root the layer was created on, so both sides query the
        // same store.
        BareQuery bare(scratch.path() / "machine.db");
        double best_layer = 1e30, best_bare = 1e30;
        for (int round = 0; round < 3; ++round) {  // alternate so drift hits both alike
            // The layer path binds the site by its full path on every read, then counts its
            // ServerBindings list.
            best_layer = std::min(best_layer, time_reads(static_cast<int>(reads), [&](int site) {
                auto node = metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/" + std::to_string(site));
                return node.get("ServerBindings").list().size();
            }));
            best_bare = std::min(best_bare, time_reads(static_cast<int>(reads), [&](int site) { return bare.read(site); }));
        }
        // For example, 6 us per read through the metabase against 2.5 us bare gives 2.4, which
        // passes. A ratio of 3 or more sets exit code 1.
        const double ratio = best_layer / best_bare;
        std::printf("bind + ServerBindings vs bare point query, %ld reads, %d sites\n", reads, kSites);
        std::printf("metabase   : %8.2f us per read\n", best_layer * 1e6 / static_cast<double>(reads));
        std::printf("bare query : %8.2f us per read\n", best_bare * 1e6 / static_cast<double>(reads));
        std::printf("ratio metabase/bare: %.3f (target under 3)\n", ratio);
        if (ratio >= 3) rc = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "metabase_point_bench: %s\n", e.what());
        rc = 2;
    }
    return rc;
}
