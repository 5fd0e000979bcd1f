/*
 * Reads and writes a folder's DACL through WMI. read_security binds the folder's
 * Win32_LogicalFileSecuritySetting, keyed by its quoted path, and keeps the descriptor that
 * GetSecurityDescriptor returns. Callers change that descriptor's DACL in place. write_security
 * then passes the same descriptor to SetSecurityDescriptor on the same setting object. object_in
 * and required turn a missing object into error 424, so a step that depends on it fails.
 */
#include "web/permissions/folder_security.h"

#include "base/error.h"
#include "base/number.h"

namespace vestra::web::permissions {

// Puts a backslash before each backslash and each single quote, so C:\a'b becomes C:\\a\'b.
std::string quoted_key(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    return out;
}

int32_t access_mask(const base::Variant& csnum) {
    static constexpr int32_t masks[] = {0x120089, 0x12019F, 0x13019F, 0x1301BF};
    for (int level = 1; level <= 4; ++level)
        if (base::equals_number(csnum, level)) return masks[level - 1];
    return 0;
}

wmi::InstancePtr object_in(const wmi::Instance& owner, std::string_view property) {
    const base::Variant& value = owner.get(property);
    auto object = value.is<base::ObjectPtr>() ? std::dynamic_pointer_cast<wmi::Instance>(value.get<base::ObjectPtr>())
                                              : nullptr;
    required(object);
    return object;
}

wmi::Instance& required(const wmi::InstancePtr& object) {
    if (!object) throw base::Error(424, "Object required");
    return *object;
}

FolderSecurity read_security(platform::machine::Machine& machine, const std::string& folder) {
    FolderSecurity security;
    security.setting =
        wmi::get_object(machine, "winmgmts:Win32_LogicalFileSecuritySetting.path='" + quoted_key(folder) + "'");
    const auto out = wmi::Services(machine).exec_method(security.setting->path().text(), "GetSecurityDescriptor");
    const auto result = base::whole_number_of(out->get("ReturnValue"));
    // A nonzero ReturnValue raises with that value in its message. On zero, object_in still raises
    // when no Descriptor object came back.
    if (result != 0)
        throw base::Error(base::errors::unspecified,
                          "GetSecurityDescriptor returned " + base::to_text(out->get("ReturnValue")));
    security.descriptor = object_in(*out, "Descriptor");
    return security;
}

void write_security(platform::machine::Machine& machine, const FolderSecurity& security) {
    wmi::Instance in("__PARAMETERS");
    in.set("Descriptor", base::ObjectPtr(security.descriptor));
    wmi::Services(machine).exec_method(security.setting->path().text(), "SetSecurityDescriptor", &in);
}

}  // namespace vestra::web::permissions
