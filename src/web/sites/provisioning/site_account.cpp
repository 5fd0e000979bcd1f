#include "web/sites/provisioning/site_account.h"

#include "web/sites/name_checks.h"

namespace vestra::web::sites::provisioning {
bool site_account_passes(const base::Variant& ftpuser) {
    return account_name_passes(ftpuser) && !base::to_text(ftpuser).empty();
}

}  // namespace vestra::web::sites::provisioning
