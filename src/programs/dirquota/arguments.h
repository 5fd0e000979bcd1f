#pragma once
// The arguments of the directory quota program, read without regard to case.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vestra::programs::dirquota {

enum class Action { add, modify, remove };

struct Command {
    Action action = Action::add;
    std::string path;              // as given after /Path:
    std::optional<int64_t> limit;  // bytes
    bool quiet = false;
};

struct Parsed {
    Command command;
    std::string error;  // empty when the arguments are good
};

Parsed parse_arguments(const std::vector<std::string>& args);

}  // namespace vestra::programs::dirquota
