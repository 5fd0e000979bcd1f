#pragma once
// Names as Windows compares and refuses them.
#include <string>
#include <string_view>

namespace vestra::platform::fs {

// The key two names share when NTFS takes them for one name: each code point
// mapped to its simple Unicode uppercase, as NTFS's upcase table maps it
// ("été" and "ÉTÉ", "файл" and "ФАЙЛ" share a key). Bytes that are no UTF-8
// stay as they are.
std::string upcased_name(std::string_view name);

// Whether two names are the same name on Windows (upcased_name of both equal).
bool same_name(std::string_view a, std::string_view b);

// Whether Windows takes the name for a device: CON, PRN, AUX, NUL, COM1-COM9
// and LPT1-LPT9 (also with a superscript ¹, ² or ³ for the digit), each also
// with any extension ("nul.txt", "LPT1.tar.gz"), and CONIN$ and CONOUT$; in any
// letter case, trailing dots and blanks aside. No file or folder can have such
// a name.
bool is_device_name(std::string_view name);

}  // namespace vestra::platform::fs
