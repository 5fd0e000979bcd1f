// group NAME [add-domain-member DOMAIN\USER]: a local group's members, local
// ones first; a member from a domain, which the machine has no other way to get.
#include <iostream>

#include "platform/winnt/account_store.h"
#include "tools/vestra_machine/command.h"

namespace vestra::tools::machine_cli {
namespace {

using platform::winnt::AccountKind;

// Shared by both argument checks: usage on stderr, status 2.
int usage() {
    std::cerr << "usage: vestra-machine group NAME [add-domain-member DOMAIN\\USER]\n";
    return 2;
}

int group(const std::vector<std::string>& args) {
    // Accepts NAME alone or NAME add-domain-member DOMAIN\USER; any other shape is usage.
    if (args.size() != 1 && !(args.size() == 3 && args[1] == "add-domain-member")) return usage();
    auto machine = platform::machine::Machine::open_default();
    const auto account = platform::winnt::find_account(*machine, args[0]);
    // An account named so that is not a group is reported the same as no account.
    if (!account || account->kind != AccountKind::group) {
        std::cerr << "vestra-machine: no group named '" << args[0] << "'\n";
        return 1;
    }
    if (args.size() == 3) {
        const size_t slash = args[2].find('\\');
        // Needs a backslash with text on both sides: "\bob", "CORP\" and "bob" all print usage.
        if (slash == std::string::npos || slash == 0 || slash + 1 == args[2].size()) return usage();
        platform::winnt::add_domain_member(*machine, account->id, args[2].substr(0, slash), args[2].substr(slash + 1));
        return 0;
    }
    for (const auto& member : platform::winnt::members_of(*machine, account->id))
        std::cout << (member.domain.empty() ? "" : member.domain + "\\") << member.name << "\n";
    return 0;
}

const CommandRegistrar registrar{
    {"group",
     "  group NAME                   list a local group's members (DOMAIN\\NAME)\n"
     "  group NAME add-domain-member DOMAIN\\USER\n"
     "                               put a domain account into a local group",
     &group}};

}  // namespace
}  // namespace vestra::tools::machine_cli
