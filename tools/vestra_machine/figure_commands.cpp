// clock / boot-time / free-memory: the figures the machine reports, fixed for
// tests or read from Linux.
#include <iostream>

#include "platform/machine/clock.h"
#include "platform/machine/machine.h"
#include "tools/vestra_machine/command.h"

namespace vestra::tools::machine_cli {
namespace {

// FIGURE [MOMENT | real]: prints the figure, fixes it, or returns it to Linux's.
int moment_figure(const std::vector<std::string>& args, const char* key, const char* name,
                  int64_t (platform::machine::Machine::*read)() const) {
    // clock and boot-time share this body. key is the setting written, name the word shown in
    // usage, and read the Machine member that gives the current figure.
    auto machine = platform::machine::Machine::open_default();
    if (args.empty()) {
        std::cout << platform::machine::moment_text((machine.get()->*read)()) << "\n";
        return 0;
    }
    if (args.size() == 1 && args[0] == "real") {
        // "real" writes the setting with no value.
        machine->set_setting(key, "");
        return 0;
    }
    if (args.size() == 1) {
        // A MOMENT that parse_moment accepts is stored as its decimal number; one it refuses falls
        // through to usage with status 2.
        if (auto moment = platform::machine::parse_moment(args[0])) {
            machine->set_setting(key, std::to_string(*moment));
            return 0;
        }
    }
    std::cerr << "usage: vestra-machine " << name << " ['YYYY-MM-DD HH:MM:SS' | @UNIX-SECONDS | real]\n";
    return 2;
}

int clock(const std::vector<std::string>& args) {
    return moment_figure(args, "clock", "clock", &platform::machine::Machine::now);
}

int boot_time(const std::vector<std::string>& args) {
    return moment_figure(args, "boot_time", "boot-time", &platform::machine::Machine::boot_time);
}

int free_memory(const std::vector<std::string>& args) {
    auto machine = platform::machine::Machine::open_default();
    if (args.empty()) {
        std::cout << machine->free_memory_mb() << "\n";
        return 0;
    }
    if (args.size() == 1 && args[0] == "real") {
        machine->set_setting("free_memory_mb", "");
        return 0;
    }
    // Only decimal digits are taken, with no range check, and stored as the text given.
    if (args.size() == 1 && !args[0].empty() && args[0].find_first_not_of("0123456789") == std::string::npos) {
        machine->set_setting("free_memory_mb", args[0]);
        return 0;
    }
    std::cerr << "usage: vestra-machine free-memory [MB | real]\n";
    return 2;
}

// One registrar for each command name, all three in this file.
const CommandRegistrar clock_registrar{
    {"clock",
     "  clock [MOMENT | real]        print the machine's local time, fix it at MOMENT\n"
     "                               ('YYYY-MM-DD HH:MM:SS' local, or @UNIX-SECONDS), or follow the\n"
     "                               real clock again",
     &clock}};
const CommandRegistrar boot_registrar{
    {"boot-time", "  boot-time [MOMENT | real]    the same for the time of the last start (else Linux's)",
     &boot_time}};
const CommandRegistrar memory_registrar{
    {"free-memory", "  free-memory [MB | real]      print, fix or unfix the free physical memory in MB",
     &free_memory}};

}  // namespace
}  // namespace vestra::tools::machine_cli
