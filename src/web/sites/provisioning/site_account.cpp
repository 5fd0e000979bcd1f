#include "web/sites/provisioning/site_account.h"

#include "accounts/windows/protected_accounts.h"
#include "platform/fs/protected_folders.h"
#include "web/sites/name_checks.h"
#include "web/sites/provisioning/folder_layout.h"

namespace vestra::web::sites::provisioning {

bool site_account_passes(const base::Variant& ftpuser) {
    return account_name_passes(ftpuser) && !base::to_text(ftpuser).empty();
}

bool site_allowed(frame::CallContext& call, const base::Variant& ftpuser, const base::Variant& path) {
    return !accounts::windows::is_protected_account(call.machine(), base::to_text(ftpuser)) &&
           platform::fs::may_remove_tree(call.machine(), call.component_folder(), home_folder(path, ftpuser));
}

}  // namespace vestra::web::sites::provisioning
