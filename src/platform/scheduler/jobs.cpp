/*
 * Keeps at.exe jobs in one store table. Every public call first applies the table's migration, and
 * the calls that write first check the machine's fault rule for layer "at", so a configured fault
 * fires before anything is read or changed. A job's days are kept as one comma-joined text column
 * and split back on reading; every and interactive are stored as integers 0 or 1.
 */
#include "platform/scheduler/jobs.h"

#include "base/fields.h"

namespace vestra::platform::scheduler {

using ::vestra::platform::machine::fault_point;
namespace {

// Each public call runs this before touching at_jobs, so the table exists whichever call comes
// first.
void migrate(Machine& machine) {
    machine.store().migrate("scheduler", {
        "CREATE TABLE at_jobs (id INTEGER PRIMARY KEY, minute_of_day INTEGER NOT NULL, days TEXT NOT NULL,"
        " every INTEGER NOT NULL, interactive INTEGER NOT NULL, command TEXT NOT NULL);",
    });
}

std::string joined(const std::vector<std::string>& days) {
    std::string text;
    // A comma goes only between entries: {"M", "W", "F"} gives "M,W,F", and no days give an empty
    // text.
    for (const std::string& day : days) text += (text.empty() ? "" : ",") + day;
    return text;
}

// An empty text holds no days (joined writes nothing for none).
std::vector<std::string> split(std::string_view text) {
    if (text.empty()) return {};
    const auto fields = base::split_fields(text, ',');
    return {fields.begin(), fields.end()};
}

}  // namespace

std::vector<Job> list_jobs(Machine& machine) {
    migrate(machine);
    auto q = machine.store().prepare(
        "SELECT id, minute_of_day, days, every, interactive, command FROM at_jobs ORDER BY id");
    std::vector<Job> jobs;
    // Rows come back in id order. Columns map to Job's fields in declaration order, and integer
    // columns 3 and 4 are turned back into booleans.
    while (q.step())
        jobs.push_back({q.integer(0), static_cast<int>(q.integer(1)), split(q.text(2)), q.integer(3) != 0,
                        q.integer(4) != 0, q.text(5)});
    return jobs;
}

int64_t add_job(Machine& machine, const Job& job) {
    // Checked before migrating or inserting, so a fault on this command leaves the table
    // untouched.
    machine.check_fault(fault_point("at", "add"), job.command);
    migrate(machine);
    machine.store()
        .prepare("INSERT INTO at_jobs(minute_of_day, days, every, interactive, command) VALUES(?, ?, ?, ?, ?)")
        .bind(1, int64_t{job.minute_of_day})
        .bind(2, joined(job.days))
        .bind(3, int64_t{job.every})
        .bind(4, int64_t{job.interactive})
        .bind(5, job.command)
        .run();
    // The number is the id the store gave the INTEGER PRIMARY KEY on this insert.
    return machine.store().last_insert_id();
}

bool delete_job(Machine& machine, int64_t id) {
    machine.check_fault(fault_point("at", "delete"), std::to_string(id));
    migrate(machine);
    machine.store().prepare("DELETE FROM at_jobs WHERE id = ?").bind(1, id).run();
    // changes() counts the rows of the DELETE just run, so an unknown id gives false.
    return machine.store().changes() > 0;
}

int64_t delete_all_jobs(Machine& machine) {
    // The fault target "*" stands for every job at once.
    machine.check_fault(fault_point("at", "delete"), "*");
    migrate(machine);
    machine.store().exec("DELETE FROM at_jobs");
    // The number of rows the DELETE removed, which is 0 on an empty table.
    return machine.store().changes();
}

}  // namespace vestra::platform::scheduler
