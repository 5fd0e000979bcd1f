#include "platform/fs/names.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace vestra::platform::fs {

std::string upcased_name(std::string_view name) {
    std::string key;
    key.reserve(name.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    const auto length = static_cast<int32_t>(name.size());
    for (int32_t at = 0; at < length;) {
        if (bytes[at] < 0x80) {
            const char c = static_cast<char>(bytes[at++]);
            key += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            continue;
        }
        const int32_t start = at;
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        if (c < 0) {
            key.append(name.substr(static_cast<size_t>(start), static_cast<size_t>(at - start)));
            continue;
        }
        uint8_t upper[U8_MAX_LENGTH];
        int32_t size = 0;
        U8_APPEND_UNSAFE(upper, size, u_toupper(c));
        key.append(reinterpret_cast<const char*>(upper), static_cast<size_t>(size));
    }
    return key;
}

bool same_name(std::string_view a, std::string_view b) {
    // ASCII letters fold among themselves, so names compare byte by byte until
    // the first byte of a longer character: ICU (and a key of each) only from there.
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    const size_t common = std::min(a.size(), b.size());
    for (size_t at = 0; at < common; ++at) {
        if (static_cast<uint8_t>(a[at]) >= 0x80 || static_cast<uint8_t>(b[at]) >= 0x80)
            return upcased_name(a.substr(at)) == upcased_name(b.substr(at));
        if (upper(a[at]) != upper(b[at])) return false;
    }
    // One is a prefix of the other: a character left over adds to its key.
    return a.size() == b.size();
}

bool is_device_name(std::string_view name) {
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
    const std::string upper = upcased_name(name);
    if (upper == "CONIN$" || upper == "CONOUT$") return true;
    // The part before the first dot names the device, blanks before the dot aside.
    std::string_view device = std::string_view(upper).substr(0, upper.find('.'));
    while (!device.empty() && device.back() == ' ') device.remove_suffix(1);
    if (device == "CON" || device == "PRN" || device == "AUX" || device == "NUL") return true;
    if (!device.starts_with("COM") && !device.starts_with("LPT")) return false;
    const std::string_view number = device.substr(3);
    return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\u00B9" ||
           number == "\u00B2" || number == "\u00B3";
}

}  // namespace vestra::platform::fs
