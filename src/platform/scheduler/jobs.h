#pragma once
// The job scheduler's store of at.exe jobs. Jobs are only kept: nothing on the
// emulated machine runs them. Fault rules: layer "at", operations "add" (target
// the command) and "delete" (target the job number, "*" for every job).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/machine.h"

namespace vestra::platform::scheduler {

using machine::Machine;

struct Job {
    int64_t id = 0;
    int minute_of_day = 0;       // 0 .. 1439
    std::vector<std::string> days;  // "M" ... "Su" or "1" ... "31"; empty: once, today
    bool every = true;           // /every, else /next
    bool interactive = false;
    std::string command;
};

// By number.
std::vector<Job> list_jobs(Machine& machine);
// Returns the job's number: one above the highest in use.
int64_t add_job(Machine& machine, const Job& job);
// False when there is no such job.
bool delete_job(Machine& machine, int64_t id);
// Returns how many there were.
int64_t delete_all_jobs(Machine& machine);

}  // namespace vestra::platform::scheduler
