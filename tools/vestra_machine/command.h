#pragma once
// The subcommands of vestra-machine; each file registers its own.
#include <string>
#include <string_view>
#include <vector>

namespace vestra::tools::machine_cli {

struct Command {
    std::string_view name;
    std::string_view usage;  // one or more help lines, without the program name
    int (*run)(const std::vector<std::string>& args);
};

void add_command(const Command& command);
const std::vector<Command>& commands();

struct CommandRegistrar {
    explicit CommandRegistrar(const Command& command) { add_command(command); }
};

}  // namespace vestra::tools::machine_cli
