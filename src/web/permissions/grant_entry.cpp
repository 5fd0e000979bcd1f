// Appending an inherited allow entry for an account to a folder's DACL.
#include <functional>

#include "base/pending_error.h"
#include "platform/fs/files.h"
#include "platform/fs/protected_folders.h"
#include "platform/wmi/security.h"
#include "frame/bodies.h"
#include "web/permissions/folder_permissions.h"
#include "web/permissions/folder_security.h"

namespace vestra::web::permissions {
namespace {

// These are Win32_ACE values: AceType 0 allows, and AceFlags 3 combines object and container
// inheritance, so files and subfolders inherit the entry.
constexpr int32_t kAllow = 0;
constexpr int32_t kInheritedByFilesAndFolders = 3;

// The folder comes as a callback so that it is computed inside the first attempt, and a callback
// that throws returns 0 just as an unreadable descriptor does. Only that step can give 0; after
// it, grant returns ok whatever the later steps do.
Variant grant(CallContext& call, const std::function<std::string()>& folder, const Variant& ftpuser,
              const Variant& domain, const Variant& csnum) {
    auto& machine = call.machine();
    base::PendingError error;
    FolderSecurity security;
    error.attempt([&] { security = read_security(machine, folder()); });
    if (error.pending()) return Variant(int16_t{0});

    // The old entries, copied into new ones in their order, and one place more.
    base::Array entries;
    wmi::InstancePtr ace_class;
    error.attempt([&] { ace_class = wmi::get_object(machine, "winmgmts:Win32_ACE"); });
    // Each old entry's flags, type, mask and trustee are copied into a fresh Win32_ACE, in the
    // DACL's order, and each entry's copy is its own attempt.
    error.attempt([&] {
        for (const Variant& old_entry : security.descriptor->get("DACL").get<base::Array>()) {
            error.attempt([&] {
                const auto& old_ace =
                    required(std::dynamic_pointer_cast<wmi::Instance>(old_entry.get<base::ObjectPtr>()));
                auto ace = wmi::spawn_instance(required(ace_class));
                ace->set("AceFlags", old_ace.get("AceFlags"))
                    .set("AceType", old_ace.get("AceType"))
                    .set("AccessMask", old_ace.get("AccessMask"))
                    .set("Trustee", old_ace.get("Trustee"));
                entries.emplace_back(base::ObjectPtr(ace));
            });
        }
    });

    // The trustee: the account's name and domain, and its SID in binary form.
    wmi::InstancePtr account, sid, trustee;
    error.attempt([&] {
        // Domain and name go through quoted_key, so a quote in either stays inside its key. The
        // account's SID text then keys the Win32_SID lookup for its binary form.
        account = wmi::get_object(machine, "winmgmts:Win32_Account.Domain='" + quoted_key(base::to_text(domain)) +
                                               "',Name='" + quoted_key(base::to_text(ftpuser)) + "'");
    });
    error.attempt([&] {
        sid = wmi::get_object(machine, "Winmgmts:Win32_SID.SID='" + quoted_key(base::to_text(required(account).get("SID"))) + "'");
    });
    error.attempt([&] { trustee = wmi::spawn_instance(*wmi::get_object(machine, "winmgmts:Win32_Trustee")); });
    // required makes a step whose account or trustee was not bound raise Object required instead
    // of reaching a null object.
    error.attempt([&] { required(trustee).set("Name", required(account).get("Name")); });
    error.attempt([&] { required(trustee).set("Domain", required(account).get("Domain")); });
    error.attempt([&] { required(trustee).set("SID", required(sid).get("BinaryRepresentation")); });

    error.attempt([&] {
        // A csnum outside 1 to 4 gives mask 0, which makes an allow entry with no rights.
        auto ace = wmi::spawn_instance(required(ace_class));
        ace->set("Trustee", base::ObjectPtr(trustee))
            .set("AceFlags", kInheritedByFilesAndFolders)
            .set("AceType", kAllow)
            .set("AccessMask", access_mask(csnum));
        entries.emplace_back(base::ObjectPtr(ace));
    });
    error.attempt([&] {
        // The copies plus the new entry replace the whole DACL, so a second call for the same
        // account adds a second entry.
        security.descriptor->set("DACL", std::move(entries));
        write_security(machine, security);
    });
    return base::ok();
}

}  // namespace

Variant vestraiisCacls(CallContext& call, Variant& path, Variant& ftpuser, Variant& domain, Variant& csnum) {
    // The path is used as given, without the protected-folder check that iisCacls makes.
    return grant(call, [&] { return base::to_text(path); }, ftpuser, domain, csnum);
}

// A home folder is never a protected one (windir, the component folder, a drive
// root, what lies in or holds them): no account gets rights there through it.
Variant iisCacls(CallContext& call, Variant& path, Variant& ftpuser, Variant& domain, Variant& csnum) {
    // The check runs inside grant's first attempt, so a refused home returns 0 before any DACL is
    // read.
    return grant(call, [&] {
        const std::string home = base::to_text(path) + "\\" + base::to_text(ftpuser);
        if (!platform::fs::may_remove_tree(call.machine(), call.component_folder(), home))
            throw base::Error(platform::fs::errors::permission_denied, "Permission denied: " + home);
        return home;
    }, ftpuser, domain, csnum);
}

VESTRA_BODY(vestraiisCacls);
VESTRA_BODY(iisCacls);

}  // namespace vestra::web::permissions
