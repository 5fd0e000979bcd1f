// vestra-machine: make, seed and inspect an emulated Windows machine; set fault rules.
#include <algorithm>
#include <iostream>

#include "base/error.h"
#include "tools/vestra_machine/command.h"

namespace vestra::tools::machine_cli {

void add_command(const Command& command) { const_cast<std::vector<Command>&>(commands()).push_back(command); }

const std::vector<Command>& commands() {
    static std::vector<Command> all;
    return all;
}

}  // namespace vestra::tools::machine_cli

namespace {
using namespace vestra::tools::machine_cli;

void usage(std::ostream& out) {
    out << "usage: vestra-machine <command> [args]\n"
           "\n"
           "The machine is the folder named by $VESTRA_MACHINE (default ~/.vestra/machine),\n"
           "except for 'init DIR'.\n\ncommands:\n";
    std::vector<Command> sorted = commands();
    std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.name < b.name; });
    for (const Command& c : sorted) out << c.usage << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h") {
        usage(std::cout);
        return argc < 2 ? 2 : 0;
    }
    for (const Command& c : commands()) {
        if (c.name != argv[1]) continue;
        try {
            return c.run(std::vector<std::string>(argv + 2, argv + argc));
        } catch (const vestra::base::Error& e) {
            std::cerr << "vestra-machine: error " << e.number() << ": " << e.description() << "\n";
            return 1;
        } catch (const std::exception& e) {
            std::cerr << "vestra-machine: " << e.what() << "\n";
            return 1;
        }
    }
    std::cerr << "vestra-machine: unknown command '" << argv[1] << "'\n";
    usage(std::cerr);
    return 2;
}
