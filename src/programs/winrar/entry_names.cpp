/*
 * Splits an entry path on either separator and checks each name by parsing it as the only name
 * below a drive root, keeping the name as that parse returns it.
 */
#include "programs/winrar/entry_names.h"

#include "platform/fs/paths.h"

namespace vestra::programs::winrar {

std::optional<std::vector<std::string>> entry_names(std::string_view entry) {
    if (entry.empty() || entry.front() == '/' || entry.front() == '\\') return std::nullopt;
    std::vector<std::string> names;
    size_t at = 0;
    // Using `<=` lets the text after the last separator be read; "a/b" yields "a" then "b", and
    // "a/" ends with an empty name that is skipped.
    while (at <= entry.size()) {
        const size_t end = std::min(entry.find_first_of("/\\", at), entry.size());
        const std::string_view name = entry.substr(at, end - at);
        at = end + 1;
        if (name.empty() || name == ".") continue;
        // Rejects "..", "..." and ". " alike.
        if (name.find_first_not_of(". ") == std::string_view::npos) return std::nullopt;
        // One name as Windows takes it, or nothing ("C:" or a refused character).
        const auto parsed = platform::fs::parse_windows_path("A:\\" + std::string(name));
        if (!parsed || parsed->names.size() != 1) return std::nullopt;
        names.push_back(parsed->names.front());
    }
    if (names.empty()) return std::nullopt;
    return names;
}

}  // namespace vestra::programs::winrar
