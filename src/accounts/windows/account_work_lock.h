#pragma once
// Operations that make or remove one account's things (its folder, quota,
// Windows account, FTP login, site) take turns per account name on the machine,
// letter case not counted, so that one call's undo never removes what another
// call made. Held for the whole operation; raises when it cannot be taken in
// time (see platform/machine/machine_key_lock.h), never lets the call run alone.
//
// A call that already holds an account's turn goes on when a member it calls
// asks for the same turn (createsite calls ftppas): the turn is held by the
// thread, not by each member. Other threads and processes wait.
#include <optional>
#include <string>
#include <string_view>

#include "platform/machine/machine_key_lock.h"

namespace vestra::accounts::windows {

class AccountWorkLock {
public:
    AccountWorkLock(platform::machine::Machine& machine, std::string_view account);
    ~AccountWorkLock();
    AccountWorkLock(const AccountWorkLock&) = delete;
    AccountWorkLock& operator=(const AccountWorkLock&) = delete;

private:
    std::string held_;  // this thread's record of the turn, empty when it held it already
    std::optional<platform::machine::MachineKeyLock> lock_;
};

// The account whose home folder `folder` is (path\account): its last name. The
// directory quota members take that account's turn.
std::string account_of_home(std::string_view folder);

}  // namespace vestra::accounts::windows
