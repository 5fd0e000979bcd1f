#include "web/sites/provisioning/site_account.h"

#include "accounts/windows/hosting_mark.h"
#include "platform/fs/paths.h"
#include "platform/machine/system_calls.h"
#include "platform/winnt/directory.h"
#include "platform/winnt/errors.h"
#include "web/sites/name_checks.h"

namespace vestra::web::sites::provisioning {
bool site_account_passes(const base::Variant& ftpuser) {
    return account_name_passes(ftpuser) && !base::to_text(ftpuser).empty();
}

AccountKind account_kind(platform::machine::Machine& machine, std::string_view name) {
    namespace winnt = platform::winnt;
    try {
        auto computer = winnt::Computer::bind(machine, "WinNT://" + platform::machine::get_computer_name(machine));
        const std::string full_name = computer.get_user(name).full_name();
        const bool marked = full_name.size() >= name.size() &&
                            platform::fs::same_name(std::string_view(full_name).substr(0, name.size()), name) &&
                            std::string_view(full_name).substr(name.size()).starts_with(accounts::windows::kHostingMark);
        return marked ? AccountKind::hosting : AccountKind::other;
    } catch (const base::Error& e) {
        // Unsure is never "hosting": nothing is deleted on a guess.
        return e.number() == winnt::errors::user_not_found ? AccountKind::missing : AccountKind::other;
    }
}

}  // namespace vestra::web::sites::provisioning
