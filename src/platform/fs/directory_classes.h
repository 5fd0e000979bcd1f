#pragma once
// The WMI classes of folders: Win32_Directory (a folder by its Name, the full
// path) and the association Win32_Subdirectory between a folder
// (GroupComponent) and each of its subfolders (PartComponent). Links are no
// folders here either.
#include "platform/wmi/wmi.h"

namespace vestra::platform::fs {

wmi::Provider directory_class();
wmi::Provider subdirectory_class();

}  // namespace vestra::platform::fs
