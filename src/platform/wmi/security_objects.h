#pragma once
// Inside the security providers: DACL entries as WMI objects and back.
#include <vector>

#include "platform/security/file_security.h"
#include "platform/wmi/wmi.h"

namespace vestra::platform::wmi::security_objects {

// The method return values of the file security methods.
namespace return_value {
inline constexpr int32_t success = 0;
inline constexpr int32_t access_denied = 2;
inline constexpr int32_t unknown_failure = 8;
inline constexpr int32_t invalid_parameter = 21;
}  // namespace return_value

// A Win32_Trustee for a SID: its name and domain as a SID lookup gives them
// (Null for a SID no account has any more), the SID in both forms.
InstancePtr trustee(Machine& machine, const std::string& sid);
// A Win32_SecurityDescriptor holding the DACL.
InstancePtr descriptor(Machine& machine, const std::vector<security::Ace>& dacl);
// The DACL a caller's Win32_SecurityDescriptor holds. Raises
// errors::invalid_parameter for a missing DACL, an entry that is not a
// Win32_ACE or whose trustee names no account.
std::vector<security::Ace> dacl_of(Machine& machine, const Variant& descriptor);

}  // namespace vestra::platform::wmi::security_objects
