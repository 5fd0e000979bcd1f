/*
 * Checks caller values before they are pasted into WinNT and metabase paths. A value with no text
 * form gives nullopt instead of raising, so it is refused the same way as a bad character.
 */
#include "accounts/windows/account_names.h"

#include <algorithm>

#include "base/error.h"

namespace vestra::accounts::windows {
namespace {

std::optional<std::string> text_of(const base::Variant& value) {
    try {
        return base::to_text(value);
    } catch (const base::Error&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::string> account_name(const base::Variant& value) {
    auto text = text_of(value);
    if (!text || std::any_of(text->begin(), text->end(), [](char c) {
            // Bytes from 0x80 up pass, so non-ASCII names are kept. An empty name also passes this
            // check.
            const auto u = static_cast<unsigned char>(c);
            return c == '/' || c == '\\' || u < 0x20 || u == 0x7F;
        }))
        return std::nullopt;
    return text;
}

std::optional<std::string> site_number(const base::Variant& value) {
    auto text = text_of(value);
    if (!text || text->empty() || !std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return text;
}

}  // namespace vestra::accounts::windows
