// get / set: the machine's settings.
#include <iostream>

#include "platform/machine/machine.h"
#include "platform/machine/settings.h"
#include "tools/vestra_machine/command.h"

namespace vestra::tools::machine_cli {
namespace {

int get(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::cerr << "usage: vestra-machine get KEY\n";
        return 2;
    }
    std::cout << platform::machine::Machine::open_default()->setting(args[0]) << "\n";
    return 0;
}

int set(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::cerr << "usage: vestra-machine set KEY VALUE\n";
        return 2;
    }
    if (const auto refused = platform::machine::refused_setting_value(args[0], args[1])) {
        std::cerr << "vestra-machine set: " << *refused << "\n";
        return 2;
    }
    platform::machine::Machine::open_default()->set_setting(args[0], args[1]);
    return 0;
}

const CommandRegistrar get_registrar{{"get", "  get KEY                      print a setting (computer_name, code_page, windir, ...)", &get}};
const CommandRegistrar set_registrar{{"set", "  set KEY VALUE                change a setting", &set}};

}  // namespace
}  // namespace vestra::tools::machine_cli
