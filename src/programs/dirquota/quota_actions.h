#pragma once
// What the directory quota program does with a command, and what it reports.
#include <functional>
#include <string>

#include "platform/machine/machine.h"
#include "programs/dirquota/arguments.h"

namespace vestra::programs::dirquota {

struct Report {
    std::string text;  // UTF-8, CRLF line ends
    bool all_done = true;
};

// `confirm` asks the question of a delete without /Quiet; true for yes.
Report carry_out(platform::machine::Machine& machine, const Command& command,
                 const std::function<bool(const std::string& question)>& confirm);

}  // namespace vestra::programs::dirquota
