// init [DIR]: makes a machine (or brings an existing one up to date) and installs
// the stand-in programs into its windir\System32.
#include <iostream>

#include "platform/machine/machine.h"
#include "platform/provision/provision.h"
#include "tools/vestra_machine/command.h"

namespace vestra::tools::machine_cli {
namespace {

int init(const std::vector<std::string>& args) {
    if (args.size() > 1) {
        std::cerr << "usage: vestra-machine init [DIR]\n";
        return 2;
    }
    const auto root = args.empty() ? platform::machine::Machine::default_root() : std::filesystem::path(args[0]);
    auto machine = platform::machine::Machine::create(root);
    platform::provision::provision_machine(*machine, VESTRA_PROGRAMS_DIR);
    std::cout << "machine " << std::filesystem::absolute(root).string() << " (" << machine->computer_name() << ")\n";
    return 0;
}

const CommandRegistrar registrar{{"init", "  init [DIR]                   make a machine in DIR (default: the machine folder)", &init}};

}  // namespace
}  // namespace vestra::tools::machine_cli
