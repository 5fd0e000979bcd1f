#pragma once
// The site account as the site operations see it: the name a new or restored
// site may take, and whether the Windows account of that name is one that a site
// may delete or give a new password (a hosting account, made by ftppas).
#include <string>
#include <string_view>

#include "accounts/windows/hosting_account.h"
#include "base/variant.h"
#include "frame/call_context.h"

namespace vestra::web::sites::provisioning {

// The account-name check, and not empty: with an empty name the home folder
// would be the base folder of every site.
bool site_account_passes(const base::Variant& ftpuser);
// Whether a site may be made or put back for the account: never for a protected
// account, nor with its home folder (path\ftpuser) where the protected-folder
// rule holds (a drive root, windir, the component folder, what lies in or holds them).
bool site_allowed(frame::CallContext& call, const base::Variant& ftpuser, const base::Variant& path);

using accounts::windows::account_kind;
using accounts::windows::AccountKind;

}  // namespace vestra::web::sites::provisioning
