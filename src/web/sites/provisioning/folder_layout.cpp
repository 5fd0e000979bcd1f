// foldercreat: the home folder of a site account, its layout and its template.
#include "web/sites/provisioning/folder_layout.h"

#include "base/pending_error.h"
#include "platform/fs/files.h"
#include "platform/fs/host_file.h"
#include "platform/fs/protected_folders.h"
#include "frame/bodies.h"
#include "web/sites/provisioning/site_account.h"
#include "web/sites/provisioning/welcome_template.h"
#include "web/sites/site_number.h"

namespace vestra::web::sites::provisioning {

using base::Variant;

std::string home_folder(const Variant& path, const Variant& ftpuser) {
    return base::to_text(path) + "\\" + base::to_text(ftpuser);
}

Variant foldercreat(frame::CallContext& call, Variant& ifid, Variant& path, Variant& ftpuser, Variant& webpage) {
    const auto number = site_number(ifid);
    if (!number || !site_account_passes(ftpuser)) return base::ok();
    auto& machine = call.machine();
    base::PendingError error;
    std::string home;
    error.attempt([&] { home = home_folder(path, ftpuser); });
    // Nothing is made or copied into a protected folder (windir, the component
    // folder, a drive root, what lies in or holds them).
    if (error.pending() || !platform::fs::may_remove_tree(machine, call.component_folder(), home)) return base::ok();
    bool present = true;
    error.attempt([&] { present = platform::fs::folder_exists(machine, home); });
    if (!present) {
        for (const std::string& folder : {home, home + "\\web", home + "\\logfiles", home + "\\logfiles\\W3SVC" + *number,
                                          home + "\\datafiles"})
            error.attempt([&] { platform::fs::create_folder(machine, folder); });
    }
    error.attempt([&] {
        const std::string name = base::to_text(webpage);
        if (!template_name_passes(name)) return;
        // Found without regard to case, as every file name on Windows.
        const auto welcome = platform::fs::find_host_entry(call.component_folder(), "welcome");
        const auto from = welcome ? platform::fs::find_host_entry(*welcome, name) : std::nullopt;
        std::error_code ec;
        if (from && std::filesystem::is_directory(std::filesystem::symlink_status(*from, ec)))
            copy_template(machine, *from, home + "\\web");
    });
    return base::ok();
}

VESTRA_BODY(foldercreat);

}  // namespace vestra::web::sites::provisioning
