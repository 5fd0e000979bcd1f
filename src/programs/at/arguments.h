#pragma once
// The command lines of the job scheduler program, read as at.exe reads them:
//   at                                   list the jobs
//   at ID                                show one job
//   at [ID] /delete [/yes]               delete one job, or every job
//   at TIME [/interactive] [/every:DAYS | /next:DAYS] "COMMAND"
// TIME is H:MM (24 hours) or with A, P, AM or PM; DAYS a comma list of M, T, W,
// Th, F, S, Su or month days 1 to 31. Switches and day names any case.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/scheduler/jobs.h"

namespace vestra::programs::at {

enum class Action { list, show, add, remove };

struct Command {
    Action action = Action::list;
    std::optional<int64_t> id;   // show, remove: nullopt removes every job
    bool yes = false;            // remove: no question asked
    platform::scheduler::Job job;  // add
};

// nullopt when the command line breaks the syntax.
std::optional<Command> parse_arguments(const std::vector<std::string>& args);

// "3:00 AM", as the listing shows a time.
std::string time_text(int minute_of_day);

}  // namespace vestra::programs::at
