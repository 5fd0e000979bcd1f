#pragma once
// Every class provider of the machine (providers.cpp).
#include <vector>

#include "platform/wmi/wmi.h"

namespace vestra::platform::wmi {

const std::vector<Provider>& provider_list();

}  // namespace vestra::platform::wmi
