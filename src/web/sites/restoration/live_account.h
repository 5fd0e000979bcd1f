#pragma once
// Whether a site account is in use by a running site: a restoration must never
// delete and make anew the Windows account of another site.
#include <string>
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::web::sites::restoration {

// Whether a site other than number `number` has `account` as its anonymous user
// (letter case not counted, as Windows names accounts). Raises when the sites
// cannot be read: a check that guards an account never passes on a guess.
bool another_site_runs_as(platform::machine::Machine& machine, const std::string& number, std::string_view account);

}  // namespace vestra::web::sites::restoration
