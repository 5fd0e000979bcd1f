#pragma once
// The pieces of a text between its separators, as a target's own reading of a
// format to check a reader against.
#include <string_view>
#include <vector>

namespace vestra::fuzzing {

inline std::vector<std::string_view> pieces(std::string_view text, char separator) {
    std::vector<std::string_view> result;
    for (size_t at; (at = text.find(separator)) != std::string_view::npos; text.remove_prefix(at + 1))
        result.push_back(text.substr(0, at));
    result.push_back(text);
    return result;
}

}  // namespace vestra::fuzzing
