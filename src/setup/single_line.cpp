/*
 * Works out what a one-line box keeps after an edit by comparing the old and new texts byte by
 * byte. single_line_edit finds the common prefix and suffix and widens the changed middle to whole
 * UTF-8 characters. It then cuts that inserted piece at its first CR or LF.
 */
#include "setup/single_line.h"

namespace vestra::setup {
namespace {

bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

}  // namespace

std::string first_line(std::string_view text) { return std::string(text.substr(0, text.find_first_of("\r\n"))); }

KeptEdit single_line_edit(std::string_view before, std::string_view after) {
    size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
    size_t suffix = 0;
    // The suffix never reaches into the prefix. For "ab" to "abb" the prefix is 2 and the suffix
    // 0, so the inserted piece is "b".
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    // The inserted piece starts and ends between whole characters.
    while (prefix > 0 && prefix < after.size() && continues_character(after[prefix])) --prefix;
    while (suffix > 0 && continues_character(after[after.size() - suffix])) --suffix;
    const std::string_view inserted = after.substr(prefix, after.size() - suffix - prefix);
    // The returned cursor sits right after the kept part of the insertion.
    const size_t kept = first_line(inserted).size();
    return {std::string(after.substr(0, prefix)) + std::string(inserted.substr(0, kept)) +
                std::string(after.substr(after.size() - suffix)),
            prefix + kept};
}

}  // namespace vestra::setup
