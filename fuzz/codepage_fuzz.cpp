// The machine's ANSI code page at the boundaries: any bytes may arrive.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/codepage.h"

namespace {

bool valid_utf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (int code_page : {936, 1252, 65001}) {
        const std::string text = vestra::base::from_ansi(input, code_page);
        if (!valid_utf8(text)) std::abort();
        const std::string bytes = vestra::base::to_ansi(text, code_page);
        // Text that came from the code page goes back to it unchanged.
        if (vestra::base::from_ansi(bytes, code_page) != text) std::abort();
        vestra::base::to_ansi(input, code_page);  // not UTF-8 at all: must not crash
    }
    return 0;
}
