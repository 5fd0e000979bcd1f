#pragma once
// Accounts that no operation makes, deletes, re-groups, re-passwords or gives a
// quota or a folder for a caller: the built-in ones, the support account, the IIS
// anonymous and process accounts, groups and well-known accounts, and the
// accounts services run under. One rule, any letter case, whether or not the
// account exists yet (a service's account that is missing must not be made with
// a caller's password either).
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::accounts::windows {

bool is_protected_account(platform::machine::Machine& machine, std::string_view name);

// A protected account whose password IIS or a service keeps elsewhere, so that a
// new one set here would break them: every protected account but the built-in
// administrator and guest, whose passwords are the server owner's to set.
bool password_kept_elsewhere(platform::machine::Machine& machine, std::string_view name);

}  // namespace vestra::accounts::windows
