#pragma once
// A site's account with that account's turn held, for the operations that find
// an account by its site number and then change it. The account is read, its
// turn taken, and the site read again: a number that changed hands while the
// call waited (deleted, then taken by a new site) is never acted on for the
// account that held it before.
#include <optional>

#include "accounts/windows/account_work_lock.h"
#include "frame/call_context.h"

namespace vestra::web::sites {

class SiteTurn {
public:
    SiteTurn(frame::CallContext& call, base::Variant& ifid);

    // The site account (the text username gives, Empty when it cannot be read),
    // still the site's under its turn; nullopt when the site is missing or
    // changed hands.
    const std::optional<base::Variant>& account() const { return account_; }

private:
    std::optional<accounts::windows::AccountWorkLock> turn_;
    std::optional<base::Variant> account_;
};

}  // namespace vestra::web::sites
