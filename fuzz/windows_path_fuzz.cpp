// Windows paths as callers give them, before they meet the machine's folders.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/error.h"
#include "platform/fs/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        vestra::platform::fs::ends_with_separator(input);
        const auto path = vestra::platform::fs::parse_windows_path(input);
        if (!path) return 0;
        // What comes out must stay below the drive root of the machine's folders.
        if (path->drive < 'a' || path->drive > 'z') std::abort();
        for (const auto& name : path->names)
            if (name.empty() || name == "." || name == ".." || name.find_first_of("\\/") != std::string::npos)
                std::abort();
    } catch (const vestra::base::Error&) {
    }
    return 0;
}
