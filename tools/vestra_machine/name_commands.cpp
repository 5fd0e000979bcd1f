// computer-name / windir: who the machine is and where Windows lies on it.
#include <cctype>
#include <iostream>

#include "platform/fs/paths.h"
#include "base/ascii.h"
#include "platform/machine/machine.h"
#include "platform/provision/provision.h"
#include "tools/vestra_machine/command.h"

namespace vestra::tools::machine_cli {
namespace {

// NetBIOS names: 1 to 15 characters, no blanks or characters Windows refuses.
bool netbios_name(const std::string& name) {
    if (name.empty() || name.size() > 15) return false;
    for (const unsigned char c : base::bytes_of(name))
        if (c <= ' ' || std::string_view("\\/:*?\"<>|.,;=+[]").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    return true;
}

int computer_name(const std::vector<std::string>& args) {
    auto machine = platform::machine::Machine::open_default();
    if (args.empty()) {
        std::cout << machine->computer_name() << "\n";
        return 0;
    }
    if (args.size() == 1 && netbios_name(args[0])) {
        std::string upper;
        for (const unsigned char c : base::bytes_of(args[0])) upper += static_cast<char>(std::toupper(c));
        machine->set_setting("computer_name", upper);
        return 0;
    }
    std::cerr << "usage: vestra-machine computer-name [NAME]  (1-15 characters, no blanks or \\/:*?\"<>|.,;=+[])\n";
    return 2;
}

int windir(const std::vector<std::string>& args) {
    auto machine = platform::machine::Machine::open_default();
    if (args.empty()) {
        std::cout << machine->windir() << "\n";
        return 0;
    }
    if (args.size() == 1 && platform::fs::host_path(*machine, args[0])) {
        machine->set_setting("windir", args[0]);
        platform::provision::provision_machine(*machine, VESTRA_PROGRAMS_DIR);
        return 0;
    }
    std::cerr << "usage: vestra-machine windir [FULL-WINDOWS-PATH]\n";
    return 2;
}

const CommandRegistrar name_registrar{
    {"computer-name", "  computer-name [NAME]         print or set the computer name (NetBIOS: upper case, <= 15)",
     &computer_name}};
const CommandRegistrar windir_registrar{
    {"windir",
     "  windir [PATH]                print or set the Windows folder (\"C:\\WINDOWS\"); setting it installs\n"
     "                               the stand-in programs into its System32",
     &windir}};

}  // namespace
}  // namespace vestra::tools::machine_cli
