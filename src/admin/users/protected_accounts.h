#pragma once
// Accounts that the user operations leave alone: the built-in ones, the IIS
// anonymous and process accounts, and the accounts services run under.
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::admin::users {

bool is_protected_account(platform::machine::Machine& machine, std::string_view name);

}  // namespace vestra::admin::users
