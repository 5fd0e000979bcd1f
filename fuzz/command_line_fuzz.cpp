// Windows command-line splitting: command lines come from callers of the helper.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/process/process.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        const auto args = vestra::platform::process::split_command_line(input);
        // Splitting only ever drops separators, quotes and escaping backslashes.
        size_t total = 0;
        for (const auto& a : args) total += a.size();
        if (total > input.size()) std::abort();
    } catch (const vestra::base::Error&) {
    }
    return 0;
}
