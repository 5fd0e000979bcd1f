/*
 * Keeps the log of restart and reboot requests in the iis_restarts table. Both functions go
 * through metabase_store, which creates the tables on first use. record_restart checks the fault
 * rules before it inserts.
 */
#include "platform/metabase/restarts.h"

#include "platform/machine/clock.h"
#include "platform/metabase/tables.h"

namespace vestra::platform::metabase {

using ::vestra::platform::machine::fault_point;

void record_restart(machine::Machine& machine, std::string_view kind) {
    auto& store = metabase_store(machine);
    // The kind is the fault target, and this check runs before the insert.
    machine.check_fault(fault_point("metabase", "Restart"), kind);
    // The timestamp comes from the machine's clock, not the host's.
    store.prepare("INSERT INTO iis_restarts(kind, at) VALUES(?, ?)")
        .bind(1, kind)
        .bind(2, platform::machine::moment_text(machine.now()))
        .run();
}

std::vector<Restart> list_restarts(machine::Machine& machine) {
    std::vector<Restart> all;
    // Ordering by id returns the rows in the order they were inserted.
    auto q = metabase_store(machine).prepare("SELECT id, kind, at FROM iis_restarts ORDER BY id");
    while (q.step()) all.push_back({q.integer(0), q.text(1), q.text(2)});
    return all;
}

}  // namespace vestra::platform::metabase
