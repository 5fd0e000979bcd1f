/*
 * Reads the site's account, takes that account's turn, then reads again; the account is kept only
 * when both reads agree.
 */
#include "web/sites/site_turn.h"

#include "web/sites/lookups.h"

namespace vestra::web::sites {

SiteTurn::SiteTurn(frame::CallContext& call, base::Variant& ifid) {
    const Variant before = username(call, ifid);
    if (before.is_text() && before.get<std::string>() == "0") return;
    turn_.emplace(call.machine(), base::to_text(before));
    if (username(call, ifid) == before) account_ = before;
}

}  // namespace vestra::web::sites
