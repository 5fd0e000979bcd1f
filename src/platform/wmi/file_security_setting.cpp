// Win32_LogicalFileSecuritySetting: the security settings of one file or folder,
// keyed by its Windows path, with the two methods that read and replace its DACL.
#include "platform/fs/files.h"
#include "platform/wmi/security_objects.h"
#include "platform/wmi/syntax.h"

namespace vestra::platform::wmi {
namespace {

namespace rv = security_objects::return_value;

constexpr const char* kClass = "Win32_LogicalFileSecuritySetting";

// Method results travel as a __PARAMETERS instance whose ReturnValue carries the outcome.
InstancePtr out_parameters(int32_t return_value) {
    auto out = std::make_shared<Instance>("__PARAMETERS");
    out->set("ReturnValue", return_value);
    return out;
}

// Maps errors to the method's return codes. Access denied stays access denied; a bad parameter,
// ACL or SID becomes invalid parameter; anything else becomes unknown failure.
int32_t return_value_of(const base::Error& e) {
    if (e.number() == security::errors::access_denied) return rv::access_denied;
    if (e.number() == errors::invalid_parameter || e.number() == security::errors::invalid_acl ||
        e.number() == security::errors::invalid_sid)
        return rv::invalid_parameter;
    return rv::unknown_failure;
}

// Gives an instance only for a single text Path key that names an existing file or folder. Any
// other keys, or a missing item, give null.
InstancePtr get_setting(Machine& machine, const ObjectPath& path) {
    const Variant key = path.key("Path");
    if (!key.is_text() || path.keys.size() != 1) return nullptr;
    const std::string& windows_path = key.get<std::string>();
    if (!fs::folder_exists(machine, windows_path) && !fs::file_exists(machine, windows_path)) return nullptr;
    auto setting = std::make_shared<Instance>(kClass, std::vector<std::string>{"Path"});
    setting->set("Caption", "Security settings of " + windows_path)
        .set("ControlFlags", int32_t{0x8404})
        .set("OwnerPermissions", true)
        .set("Path", windows_path);
    return setting;
}

// Needs a Path key but does not check here that the item exists. Any base::Error raised by the
// security calls becomes a ReturnValue through return_value_of rather than an exception.
InstancePtr call_method(Machine& machine, const ObjectPath& target, std::string_view method, const Instance& in) {
    const Variant key = target.key("Path");
    if (!key.is_text()) throw base::Error(errors::invalid_method, "the method needs an instance of " + std::string(kClass));
    const std::string& windows_path = key.get<std::string>();
    if (syntax::same_name(method, "GetSecurityDescriptor")) {
        try {
            // The success result is built first, but any error while reading or converting the
            // descriptor replaces it with a failure ReturnValue.
            auto out = out_parameters(rv::success);
            out->set("Descriptor", base::ObjectPtr(security_objects::descriptor(
                                       machine, security::get_file_security(machine, windows_path))));
            return out;
        } catch (const base::Error& e) {
            return out_parameters(return_value_of(e));
        }
    }
    if (syntax::same_name(method, "SetSecurityDescriptor")) {
        try {
            // A missing Descriptor is passed on as an empty Variant, so dacl_of decides what that
            // means. Its errors become a ReturnValue just as the setter's do.
            const Variant descriptor = in.has("Descriptor") ? in.get("Descriptor") : Variant();
            security::set_file_security(machine, windows_path, security_objects::dacl_of(machine, descriptor));
            return out_parameters(rv::success);
        } catch (const base::Error& e) {
            return out_parameters(return_value_of(e));
        }
    }
    // Unknown method names raise, unlike failures inside a known method, which return a code.
    throw base::Error(errors::invalid_method, "Invalid method: " + std::string(method));
}

}  // namespace

Provider file_security_setting_provider() {
    Provider p;
    p.class_name = kClass;
    p.keys = {"Path"};
    // Every file of every drive would be an instance: the class is reached by path only.
    p.instances = [](Machine&) { return std::vector<InstancePtr>{}; };
    p.get = get_setting;
    p.method = call_method;
    return p;
}

}  // namespace vestra::platform::wmi
