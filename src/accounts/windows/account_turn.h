#pragma once
// Operations that make or remove one account's things (its folder, quota,
// Windows account, FTP login, site) take turns per account name on the machine,
// letter case not counted, so that one call's undo never removes what another
// call made. Held for the whole operation; raises when it cannot be taken in
// time (see platform/machine/named_lock.h), never lets the call run alone.
#include <string>
#include <string_view>

#include "platform/machine/named_lock.h"

namespace vestra::accounts::windows {

class AccountTurn {
public:
    AccountTurn(platform::machine::Machine& machine, std::string_view account);

private:
    platform::machine::NamedLock lock_;
};

}  // namespace vestra::accounts::windows
