/*
 * Converts security identifiers between the text form "S-1-authority-sub-…" and the binary layout
 * of revision, count, six-byte authority and four-byte sub-authorities. Anything outside that
 * shape gives nullopt instead of raising.
 */
#include "platform/winnt/sid.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace vestra::platform::winnt {
namespace {

constexpr size_t kMaxSubAuthorities = 15;

// Reads a decimal run at the front of rest and consumes it only on success. When there are no
// digits, the value overflows 64 bits or it is above max, rest is left as it was.
std::optional<uint64_t> read_number(std::string_view& rest, uint64_t max) {
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (ec != std::errc() || end == rest.data() || value > max) return std::nullopt;
    rest.remove_prefix(static_cast<size_t>(end - rest.data()));
    return value;
}

}  // namespace

std::optional<base::Bytes> sid_binary(std::string_view text) {
    if (!text.starts_with("S-1-")) return std::nullopt;
    std::string_view rest = text.substr(4);
    // The authority must fit in 48 bits, because the binary form gives it six bytes.
    const auto authority = read_number(rest, 0xFFFFFFFFFFFFull);
    if (!authority) return std::nullopt;
    std::vector<uint32_t> subs;
    while (!rest.empty()) {
        // Each sub-authority needs its own dash. A sixteenth sub-authority, a trailing dash or two
        // dashes in a row all fail.
        if (rest[0] != '-' || subs.size() == kMaxSubAuthorities) return std::nullopt;
        rest.remove_prefix(1);
        const auto sub = read_number(rest, 0xFFFFFFFFull);
        if (!sub) return std::nullopt;
        subs.push_back(static_cast<uint32_t>(*sub));
    }
    // Byte 0 is revision 1 and byte 1 the count. For example, S-1-5-18 gives 01 01 00 00 00 00 00
    // 05 12 00 00 00.
    base::Bytes out{1, static_cast<uint8_t>(subs.size())};
    for (int shift = 40; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(*authority >> shift));
    for (uint32_t sub : subs)
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(sub >> shift));
    return out;
}

std::optional<std::string> sid_text(const base::Bytes& b) {
    // The length must match the count exactly: one sub-authority needs 12 bytes, and any extra or
    // missing byte fails.
    if (b.size() < 8 || b[0] != 1 || b[1] > kMaxSubAuthorities || b.size() != 8 + 4 * size_t{b[1]})
        return std::nullopt;
    uint64_t authority = 0;
    for (size_t i = 2; i < 8; ++i) authority = authority << 8 | b[i];
    std::string text = "S-1-" + std::to_string(authority);
    for (size_t i = 8; i < b.size(); i += 4) {
        const uint32_t sub = uint32_t{b[i]} | uint32_t{b[i + 1]} << 8 | uint32_t{b[i + 2]} << 16 |
                             uint32_t{b[i + 3]} << 24;
        text += "-" + std::to_string(sub);
    }
    return text;
}

}  // namespace vestra::platform::winnt
