#pragma once
// The WMI objects the permission operations work through.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/wmi/wmi.h"

namespace vestra::web::permissions {

namespace wmi = platform::wmi;

// A text put inside a single-quoted key of a WMI object path, with "\" and "'"
// escaped, so that any folder or account name addresses exactly its own object.
std::string quoted_key(std::string_view text);

// The access mask of a rights level (1 read, 2 read and write, 3 also delete,
// 4 modify); 0, no rights, for any other value.
int32_t access_mask(const base::Variant& csnum);

// A folder's security settings and the descriptor read from them.
struct FolderSecurity {
    wmi::InstancePtr setting;
    wmi::InstancePtr descriptor;
};

// Binds the security settings of `folder` and calls GetSecurityDescriptor;
// raises when the binding fails or the call does not give a descriptor.
FolderSecurity read_security(platform::machine::Machine& machine, const std::string& folder);
// SetSecurityDescriptor with the (changed) descriptor; its return value is not
// looked at.
void write_security(platform::machine::Machine& machine, const FolderSecurity& security);

// The object a property holds; raises "Object required" when it holds none.
wmi::InstancePtr object_in(const wmi::Instance& owner, std::string_view property);
// The object an earlier step should have bound; raises "Object required" when
// that step failed.
wmi::Instance& required(const wmi::InstancePtr& object);

}  // namespace vestra::web::permissions
