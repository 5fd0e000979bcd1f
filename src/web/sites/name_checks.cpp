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

bool relative_field_passes(std::string_view path) {
    if (!path.empty() && (path.front() == '\\' || path.front() == '/')) return false;
    for (const unsigned char c : base::bytes_of(path))
        if (c < 0x20 || c == 0x7f || c == ':' || c == ',') return false;
    for (size_t at = 0; at <= path.size();) {
        const size_t end = std::min(path.find_first_of("\\/", at), path.size());
        const std::string_view segment = path.substr(at, end - at);
        if (!segment.empty() && segment.find_first_not_of(". ") == std::string_view::npos) return false;
        at = end + 1;
    }
    return true;
}

bool host_name_passes(const base::Variant& name) {
    return passes_as_text(name, [](const std::string& text) { return host_name_passes(text); });
}

bool account_name_passes(const base::Variant& name) {
    return passes_as_text(name, [](const std::string& text) { return account_name_passes(text); });
}

}  // namespace vestra::web::sites
