#include "web/sites/name_checks.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/error.h"

namespace vestra::web::sites {
namespace {

// ASCII only: every other byte (a blank, "_", "\", any byte of a multi-byte
// character) fails.
bool allowed(char c, bool dot) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           (dot && c == '.');
}

bool passes(std::string_view name, bool dot) {
    return std::all_of(name.begin(), name.end(), [dot](char c) { return allowed(c, dot); });
}

template <typename Check>
bool passes_as_text(const base::Variant& name, Check check) {
    try {
        return check(base::to_text(name));
    } catch (const base::Error&) {
        return false;
    }
}

}  // namespace

bool host_name_passes(std::string_view name) { return passes(name, true); }
// "0" is what every site lookup gives for a missing site: a site of that account
// could never be found again, nor deleted.
bool account_name_passes(std::string_view name) { return name != "0" && passes(name, false); }

std::optional<std::string> relative_field(std::string_view path) {
    for (const unsigned char c : base::bytes_of(path))
        if (c < 0x20 || c == 0x7f || c == ':' || c == ',') return std::nullopt;
    if (path.empty()) return std::string();
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    std::string_view rest = path;
    if (separator(rest.front())) rest.remove_prefix(1);
    if (!rest.empty() && separator(rest.front())) return std::nullopt;
    std::string kept;
    bool first = true;
    for (size_t at = 0; at <= rest.size();) {
        const size_t end = std::min(rest.find_first_of("\\/", at), rest.size());
        const std::string_view segment = rest.substr(at, end - at);
        if (segment != ".") {
            if (!segment.empty() && segment.find_first_not_of(". ") == std::string_view::npos) return std::nullopt;
            // Each kept segment after the first keeps the separator written before it.
            if (!first) kept += rest[at - 1];
            kept += segment;
            first = false;
        }
        at = end + 1;
    }
    if (kept.empty()) return std::nullopt;
    return kept;
}

bool host_name_passes(const base::Variant& name) {
    return passes_as_text(name, [](const std::string& text) { return host_name_passes(text); });
}

bool account_name_passes(const base::Variant& name) {
    return passes_as_text(name, [](const std::string& text) { return account_name_passes(text); });
}

}  // namespace vestra::web::sites
