// The public permission operations: grant an account rights on a folder under
// the local computer's name, and change the rights an account already has.
#include "base/pending_error.h"
#include "platform/machine/system_calls.h"
#include "frame/bodies.h"
#include "web/permissions/folder_permissions.h"
#include "web/permissions/folder_security.h"

namespace vestra::web::permissions {
namespace {

constexpr frame::ResultCode kCannotRead{-156230, "the folder's permissions cannot be read or written"};
constexpr frame::ResultCode kNoEntryOfAccount{-156250, "the folder has no entry of that account to change"};

// ComputerName: the empty text when it cannot be read.
Variant computer_name(CallContext& call) {
    try {
        return Variant(platform::machine::get_computer_name(call.machine()));
    } catch (const base::Error&) {
        return Variant(std::string());
    }
}

Variant setiiscacls(CallContext& call, Variant& path, Variant& ftpuser, Variant& csnum) {
    Variant domain = computer_name(call);
    Variant granted;
    base::PendingError error;
    error.attempt([&] { granted = vestraiisCacls(call, path, ftpuser, domain, csnum); });
    return granted == base::ok() ? base::ok() : base::code(kCannotRead);
}

Variant usermlcacls(CallContext& call, Variant& path, Variant& ftpuser, Variant& csnum) {
    auto& machine = call.machine();
    base::PendingError error;
    FolderSecurity security;
    error.attempt([&] { security = read_security(machine, base::to_text(path)); });
    if (error.pending()) return base::code(kCannotRead);

    Variant result = base::ok();
    base::Array entries;
    error.attempt([&] { entries = security.descriptor->get("DACL").get<base::Array>(); });
    bool found = false;
    for (const Variant& entry : entries) {
        // The trustee's name, exact and with case; the domain is not compared.
        error.attempt([&] {
            auto& ace = required(std::dynamic_pointer_cast<wmi::Instance>(entry.get<base::ObjectPtr>()));
            const Variant& name = object_in(ace, "Trustee")->get("Name");
            if (name.is_text() && name.get<std::string>() == base::to_text(ftpuser)) {
                // Another level leaves the mask as it was.
                if (const int32_t mask = access_mask(csnum)) ace.set("AccessMask", mask);
                found = true;
            }
        });
        if (found) break;
    }
    if (!entries.empty() && !found) result = base::code(kNoEntryOfAccount);
    error.attempt([&] {
        security.descriptor->set("DACL", entries);
        write_security(machine, security);
    });
    return result;
}

}  // namespace

VESTRA_BODY(setiiscacls);
VESTRA_BODY(usermlcacls);
VESTRA_RESULTS(setiiscacls, kCannotRead);
VESTRA_RESULTS(usermlcacls, kCannotRead, kNoEntryOfAccount);

}  // namespace vestra::web::permissions
