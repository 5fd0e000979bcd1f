// classes: the class registry.
#include <iostream>

#include "platform/registry/class_registry.h"
#include "tools/vestra_machine/command.h"

namespace vestra::tools::machine_cli {
namespace {

int classes(const std::vector<std::string>&) {
    auto machine = platform::machine::Machine::open_default();
    // Prints one tab-separated line per registered class: ProgID, CLSID, then the module path.
    for (const auto& r : platform::registry::list_classes(*machine)) std::cout << r.progid << "\t" << r.clsid << "\t" << r.module_path << "\n";
    return 0;
}

// Takes no arguments. Unlike the other commands it ignores any it is given instead of printing
// usage.
const CommandRegistrar registrar{{"classes", "  classes                      list the registered classes", &classes}};

}  // namespace
}  // namespace vestra::tools::machine_cli
