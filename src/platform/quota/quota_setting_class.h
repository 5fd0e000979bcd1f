#pragma once
// The WMI class Win32_QuotaSetting: one instance per drive of the machine, with
// its volume quota state (0 off, 1 tracked, 2 enforced), which Put_ writes.
#include "platform/wmi/wmi.h"

namespace vestra::platform::quota {

wmi::Provider quota_setting_class();

}  // namespace vestra::platform::quota
