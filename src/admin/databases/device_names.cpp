#include "admin/databases/device_names.h"

#include "base/ascii.h"

namespace vestra::admin::databases {

bool is_windows_device_name(std::string_view name) {
    // Windows reads a device name up to the first dot, with the blanks before it.
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (base::equal_ignoring_case(stem, device)) return true;
    if (stem.size() < 4 || !(base::equal_ignoring_case(stem.substr(0, 3), "COM") || base::equal_ignoring_case(stem.substr(0, 3), "LPT")))
        return false;
    const std::string_view digit = stem.substr(3);
    if (digit.size() == 1) return digit[0] >= '1' && digit[0] <= '9';
    return digit == "\u00B9" || digit == "\u00B2" || digit == "\u00B3";
}

}  // namespace vestra::admin::databases
