// Times listapppool (called as a member of `host`) over many application pools
// against one joined query of the same pool properties on the same store, and
// prints the ratio.
// Usage: pool_listing_bench [pools, default 10000]
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/scratch_dir.h"
#include "bench/support/timing.h"
#include "host/host_object.h"
#include "platform/machine/machine.h"
#include "platform/metabase/metabase.h"

namespace {

namespace fs = std::filesystem;
using namespace vestra;
namespace metabase = platform::metabase;

// Half of the pools carry their own settings, the others read the defaults.
void add_pools(platform::machine::Machine& machine, long pools) {
    // All pools are created inside one store transaction, which is committed once, after the last
    // pool has gone through set_info.
    platform::machine::Store::Transaction tx(machine.store());
    auto service = metabase::bind(machine, "IIS://127.0.0.1/W3SVC/AppPools");
    for (long n = 1; n <= pools; ++n) {
        auto pool = service.create("IIsApplicationPool", "pool" + std::to_string(n));
        // Odd numbers get five properties of their own. With the default 10000 pools, pools 1, 3,
        // …, 9999 (5000 of them) carry them, and the even ones carry none.
        if (n % 2) {
            pool.put("CPULimit", int32_t{30000});
            pool.put("CPUAction", int32_t{1});
            pool.put("AppPoolIdentityType", int32_t{2});
            pool.put("PeriodicRestartSchedule", metabase::List{"03:00", "15:30"});
            pool.put("WAMUserName", "IWAM_pool" + std::to_string(n));
        }
        // Every pool, with or without puts, goes through set_info before the next one is created.
        pool.set_info();
    }
    tx.commit();
}

// The same data read plainly: the pools and their seven properties in one query.
size_t joined_query(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    // The query takes rows ordered by node id. The LEFT JOIN gives a pool with none of the seven
    // listed properties one row with NULL property columns, so every pool still yields at least
    // one row. A failure of open or prepare throws with the SQLite message.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "SELECT n.id, n.name, p.name, p.kind, p.value FROM metabase_nodes n"
                           " LEFT JOIN metabase_properties p ON p.node = n.id AND p.name IN ('PeriodicRestartSchedule',"
                           " 'CPUAction', 'AppPoolIdentityType', 'AppPoolState', 'CPULimit', 'CPUResetInterval',"
                           " 'WAMUserName') WHERE n.parent = 4 AND n.owner IS NULL ORDER BY n.id",
                           -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("joined query: ") + sqlite3_errmsg(db));
    std::string all;
    int64_t last = -1;
    size_t nodes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Rows of one node are adjacent because of ORDER BY n.id, so a change of id marks a new
        // node. An odd pool with five properties gives five rows but counts once.
        if (sqlite3_column_int64(stmt, 0) != last) {
            last = sqlite3_column_int64(stmt, 0);
            ++nodes;
        }
        // Columns 1 to 4 are appended so that each row's text is really read and not only stepped
        // over. NULL columns are skipped.
        for (int c = 1; c < 5; ++c)
            if (const auto* text = sqlite3_column_text(stmt, c)) all += reinterpret_cast<const char*>(text);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // The count is 0 if no row gave any text, otherwise the number of distinct nodes.
    return all.empty() ? 0 : nodes;
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric argument gives 0 and falls into the usage error, status 2.
    const long pools = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
    if (pools <= 0) {
        std::fprintf(stderr, "usage: pool_listing_bench [pools]\n");
        return 2;
    }
    const bench::ScratchDir scratch("poolbench");
    int rc = 0;
    try {
        auto machine = platform::machine::Machine::create(scratch.path() / "machine");
        add_pools(*machine, pools);
        // The host is built after the pools are added, so both sides read the same filled store.
        host::HostObject host(frame::Build::master, scratch.path() / "component", machine);
        com::CallResult result;
        std::vector<base::Variant> no_args;
        size_t nodes = 0;
        double best_ours = 1e30, best_bare = 1e30;
        for (int round = 0; round < 3; ++round) {  // alternate so drift hits both alike
            best_ours = std::min(best_ours, bench::seconds([&] { result = host.invoke("listapppool", no_args); }));
            best_bare = std::min(best_bare,
                                 bench::seconds([&] { nodes = joined_query(scratch.path() / "machine" / "machine.db"); }));
        }
        // Only the result of the last round is checked.
        if (!result.ok()) throw std::runtime_error("listapppool: " + result.error->description());
        const std::string list = base::to_text(result.value);
        // One record per pool and the default pool, each starting with ";".
        if (std::count(list.begin(), list.end(), ';') != pools + 1 || nodes != static_cast<size_t>(pools + 1))
            throw std::runtime_error("listapppool: wrong count");
        const double ratio = best_ours / best_bare;
        std::printf("pools: %ld\n", pools);
        std::printf("listapppool  : %8.1f ms  %zu bytes\n", best_ours * 1e3, list.size());
        std::printf("joined query : %8.1f ms\n", best_bare * 1e3);
        std::printf("ratio listapppool/joined query: %.3f (target under 3)\n", ratio);
        // Exit status is 0 when the ratio is under 3, 1 at 3 or over, and 2 on a bad argument or
        // any exception.
        if (ratio >= 3) rc = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pool_listing_bench: %s\n", e.what());
        rc = 2;
    }
    return rc;
}
