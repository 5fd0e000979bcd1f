// acl WINPATH: the DACL of a file or folder of the machine, one entry a line:
// allow or deny, the trustee, the access mask and the inheritance flags.
#include <cstdio>
#include <iostream>

#include "platform/security/file_security.h"
#include "platform/winnt/account_store.h"
#include "tools/vestra_machine/command.h"

namespace vestra::tools::machine_cli {
namespace {

namespace security = platform::security;

// The trustee is shown as domain\name, or the bare name when the domain is empty. If no account
// has the SID, the SID text itself is shown.
std::string trustee_text(platform::machine::Machine& machine, const std::string& sid) {
    const auto account = platform::winnt::find_account_by_sid(machine, sid);
    if (!account) return sid;  // an account deleted since
    return account->domain.empty() ? account->name : account->domain + "\\" + account->name;
}

// Flags are listed in a fixed order, OI, CI, NP, IO, I, whatever bits are set, and an entry with
// no flags gives an empty text.
std::string flags_text(int32_t flags) {
    using namespace security::ace_flags;
    std::string text;
    if (flags & object_inherit) text += "(OI)";
    if (flags & container_inherit) text += "(CI)";
    if (flags & no_propagate) text += "(NP)";
    if (flags & inherit_only) text += "(IO)";
    if (flags & inherited) text += "(I)";
    return text;
}

int acl(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::cerr << "usage: vestra-machine acl WINPATH\n";
        return 2;
    }
    auto machine = platform::machine::Machine::open_default();
    const auto dacl = security::get_file_security(*machine, args[0]);
    std::cout << args[0] << "\n";
    // An empty DACL is called out explicitly, since it denies everyone access rather than granting
    // it.
    if (dacl.empty()) std::cout << "  (no entries: nobody has access)\n";
    for (const security::Ace& ace : dacl) {
        char mask[16];
        // The mask is shown as uppercase hex padded to at least six digits. The 16-byte buffer
        // holds "0x" plus up to eight digits and the terminator.
        std::snprintf(mask, sizeof mask, "0x%06X", static_cast<unsigned>(ace.mask));
        std::cout << "  " << (ace.type == security::ace_type::deny ? "deny " : "allow") << "  " << mask << "  "
                  << trustee_text(*machine, ace.sid) << "  " << flags_text(ace.flags) << "\n";
    }
    return 0;
}

// Registering at static initialization puts acl in the command list and its help text with no
// other file naming it.
const CommandRegistrar registrar{
    {"acl", "  acl WINPATH                  show the DACL of a file or folder (allow/deny, mask, trustee, (OI)(CI)(NP)(IO)(I))",
     &acl}};

}  // namespace
}  // namespace vestra::tools::machine_cli
