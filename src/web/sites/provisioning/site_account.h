#pragma once
// The site account as the site operations see it: the name a new or restored
// site may take, and whether the Windows account of that name is one that a site
// may delete or give a new password (a hosting account, made by ftppas).
#include <string>
#include <string_view>

#include "base/variant.h"
#include "platform/machine/machine.h"

namespace vestra::web::sites::provisioning {

// The account-name check, and not empty: with an empty name the home folder
// would be the base folder of every site.
bool site_account_passes(const base::Variant& ftpuser);

enum class AccountKind {
    missing,  // no Windows account of that name
    hosting,  // its full name carries the hosting mark that ftppas writes
    other,    // a built-in or another account, or one that could not be read
};
AccountKind account_kind(platform::machine::Machine& machine, std::string_view name);

}  // namespace vestra::web::sites::provisioning
