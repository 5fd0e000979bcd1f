// fault add / list / remove / clear / points: rules that make named platform calls fail.
#include <iostream>

#include "platform/machine/fault_points.h"
#include "platform/machine/fault_rules.h"
#include "platform/machine/machine.h"
#include "tools/vestra_machine/command.h"

namespace vestra::tools::machine_cli {
namespace {
using platform::machine::FaultRule;

int fault(const std::vector<std::string>& args) {
    // points only lists the declared pairs and never opens the machine.
    if (args.size() == 1 && args[0] == "points") {
        for (const auto& point : platform::machine::fault_points()) std::cout << point.layer << "\t" << point.operation << "\n";
        return 0;
    }
    auto machine = platform::machine::Machine::open_default();
    auto& store = machine->store();
    const std::string sub = args.empty() ? "" : args[0];
    // add takes LAYER, OPERATION and TARGET, then optionally NUMBER and DESCRIPTION: four to six
    // words in all.
    if (sub == "add" && args.size() >= 4 && args.size() <= 6) {
        FaultRule rule;
        rule.layer = args[1];
        rule.operation = args[2];
        rule.target = args[3];
        // Base 0 lets stoll read decimal, "0x" hex or leading-zero octal. The value is cut to 32
        // bits, so "0xFFFFFFFF" is stored as -1; a non-number throws from stoll.
        rule.number = args.size() > 4 ? static_cast<int32_t>(std::stoll(args[4], nullptr, 0))
                                      : static_cast<int32_t>(0x80004005);
        rule.description = args.size() > 5 ? args[5] : "injected fault";
        // Prints the id that add_fault_rule returns; remove takes that id.
        std::cout << add_fault_rule(store, rule) << "\n";
        return 0;
    }
    if (sub == "list" && args.size() == 1) {
        for (const FaultRule& r : list_fault_rules(store))
            std::cout << r.id << "\t" << r.layer << "\t" << r.operation << "\t" << r.target << "\t" << r.number << "\t"
                      << r.description << "\n";
        return 0;
    }
    if (sub == "remove" && args.size() == 2) {
        // The id is read with stoll, so a non-number throws instead of printing usage.
        remove_fault_rule(store, std::stoll(args[1]));
        return 0;
    }
    if (sub == "clear" && args.size() == 1) {
        clear_fault_rules(store);
        return 0;
    }
    std::cerr << "usage: vestra-machine fault add LAYER OPERATION TARGET-GLOB [NUMBER [DESCRIPTION]]\n"
                 "       vestra-machine fault list | remove ID | clear | points\n";
    return 2;
}

const CommandRegistrar registrar{
    {"fault",
     "  fault add LAYER OP GLOB [NUMBER [DESCRIPTION]]\n"
     "                               make calls of OP ('*': any) in LAYER whose target matches GLOB\n"
     "                               raise error NUMBER (default 0x80004005); prints the rule id;\n"
     "                               refuses a LAYER and OP that no layer declares\n"
     "  fault points                 list the declared LAYER<TAB>OP pairs\n"
     "  fault list | remove ID | clear",
     &fault}};

}  // namespace
}  // namespace vestra::tools::machine_cli
