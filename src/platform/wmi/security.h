#pragma once
// The security classes of WMI: Win32_LogicalFileSecuritySetting (with
// GetSecurityDescriptor and SetSecurityDescriptor over platform/security),
// Win32_SecurityDescriptor, Win32_ACE and Win32_Trustee (embedded objects, bound
// as class objects and spawned), Win32_Account and Win32_SID (over
// platform/winnt).
//
//   auto setting = get_object(machine, "winmgmts:Win32_LogicalFileSecuritySetting.path='D:\\www\\a'");
//   auto out = Services(machine).exec_method(setting->path().text(), "GetSecurityDescriptor");
//   // out: ReturnValue, Descriptor (a Win32_SecurityDescriptor whose DACL is an
//   // array of Win32_ACE, each with a Win32_Trustee)
//   auto ace = spawn_instance(*get_object(machine, "winmgmts:Win32_ACE"));
//
// The folder's path key is the Windows path; a file or folder that does not exist
// does not bind. Accounts resolve under the computer name (Domain), as WMI's
// system accounts do, whatever domain a SID lookup names.
#include "platform/wmi/wmi.h"

namespace vestra::platform::wmi {

// SpawnInstance_: a new instance of the class of `class_object`, no property set.
InstancePtr spawn_instance(const Instance& class_object);

}  // namespace vestra::platform::wmi
