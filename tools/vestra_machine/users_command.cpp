// users: every local account of the machine, one a line, fields separated by a
// tab: kind, name, flags (users only; 66051 marks one that stopsiteuser
// disabled), SID and full name.
#include <cstdio>
#include <iostream>

#include "platform/winnt/account_store.h"
#include "tools/vestra_machine/command.h"

namespace vestra::tools::machine_cli {
namespace {

using platform::winnt::AccountKind;

int users(const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::cerr << "usage: vestra-machine users\n";
        return 2;
    }
    auto machine = platform::machine::Machine::open_default();
    for (const auto& account : platform::winnt::list_accounts(*machine)) {
        const char* kind = account.kind == AccountKind::user    ? "user"
                           : account.kind == AccountKind::group ? "group"
                                                                : "well-known";
        char flags[48] = "-";
        if (account.kind == AccountKind::user)
            std::snprintf(flags, sizeof flags, "%d%s", account.user_flags,
                          account.user_flags & platform::winnt::kFlagDisabled ? ",disabled" : "");
        std::cout << kind << "\t" << account.name << "\t" << flags << "\t" << account.sid;
        if (!account.full_name.empty()) std::cout << "\t" << account.full_name;
        std::cout << "\n";
    }
    return 0;
}

const CommandRegistrar registrar{
    {"users",
     "  users                        every local account, group and well-known account, one a line\n"
     "                               (tab-separated): kind (user, group, well-known), name, flags\n"
     "                               (users; \",disabled\" added when set), SID, full name",
     &users}};

}  // namespace
}  // namespace vestra::tools::machine_cli
