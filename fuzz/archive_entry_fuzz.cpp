// Archive entry names as the archiver meets them: an accepted entry never lands
// outside the destination folder, and its names compare as their keys do.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/fs/names.h"
#include "platform/fs/paths.h"
#include "programs/winrar/entry_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = vestra::platform::fs;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        const auto names = vestra::programs::winrar::entry_names(input);
        if (!names) return 0;
        static const std::string destination = "D:\\www\\site\\dest";
        std::string path = destination;
        for (const std::string& name : *names) path += "\\" + name;
        const auto target = fs::parse_windows_path(path);
        const auto base = fs::parse_windows_path(destination);
        if (!target || !base) std::abort();
        // Below the destination by whole names, and not the destination itself.
        if (target->drive != base->drive || target->names.size() <= base->names.size() ||
            !std::equal(base->names.begin(), base->names.end(), target->names.begin(), fs::same_name))
            std::abort();
        // Names compare as their keys do, whatever letters they mix.
        for (size_t i = 0; i + 1 < target->names.size(); ++i) {
            const std::string& a = target->names[i];
            const std::string& b = target->names[i + 1];
            if (fs::same_name(a, b) != (fs::upcased_name(a) == fs::upcased_name(b))) std::abort();
        }
    } catch (const vestra::base::Error&) {
    }
    return 0;
}
