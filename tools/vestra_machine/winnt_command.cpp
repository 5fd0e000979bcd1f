// user NAME: a local account of the machine, its SID, texts, flags and groups.
// The password hash is never shown, only whether a password is set.
#include <cstdio>
#include <iostream>

#include "platform/winnt/account_store.h"
#include "tools/vestra_machine/command.h"

namespace vestra::tools::machine_cli {
namespace {

using platform::winnt::AccountKind;

const char* kind_text(AccountKind kind) {
    switch (kind) {
        case AccountKind::user: return "user";
        case AccountKind::group: return "group";
        case AccountKind::well_known: return "well-known account";
    }
    return "";
}

int user(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::cerr << "usage: vestra-machine user NAME\n";
        return 2;
    }
    auto machine = platform::machine::Machine::open_default();
    const auto account = platform::winnt::find_account(*machine, args[0]);
    if (!account) {
        std::cerr << "vestra-machine: no account named '" << args[0] << "'\n";
        return 1;
    }
    std::cout << "name         " << account->name << "\n"
              << "kind         " << kind_text(account->kind) << "\n"
              << "domain       " << account->domain << "\n"
              << "sid          " << account->sid << "\n";
    if (account->kind == AccountKind::user) {
        char flags[32];
        std::snprintf(flags, sizeof flags, "%d (0x%X)", account->user_flags, static_cast<unsigned>(account->user_flags));
        std::cout << "full name    " << account->full_name << "\n"
                  << "description  " << account->description << "\n"
                  << "flags        " << flags << "\n"
                  << "password     " << (platform::winnt::password_hash(*machine, account->id) ? "set" : "not set")
                  << "\n";
    } else if (!account->description.empty()) {
        std::cout << "description  " << account->description << "\n";
    }
    std::cout << "groups       ";
    const char* sep = "";
    for (const auto& group : platform::winnt::groups_of(*machine, account->id)) {
        std::cout << sep << group.name;
        sep = ", ";
    }
    std::cout << "\n";
    return 0;
}

const CommandRegistrar registrar{
    {"user", "  user NAME                    show a local account: SID, texts, flags, groups (never its password)", &user}};

}  // namespace
}  // namespace vestra::tools::machine_cli
