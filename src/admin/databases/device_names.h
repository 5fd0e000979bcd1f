#pragma once
// The names Windows takes for a device in any folder: CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9 (also with the superscript digits ¹ ² ³), CONIN$ and
// CONOUT$, in any letter case, also with an extension ("lpt1.txt") and with
// trailing dots or blanks ("NUL. ").
#include <string_view>

namespace vestra::admin::databases {

bool is_windows_device_name(std::string_view name);

}  // namespace vestra::admin::databases
