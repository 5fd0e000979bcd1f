#pragma once
// Texts made of fields with one separator byte between them: every separator
// ends a field, nothing is trimmed, so "a,,b" has an empty middle field and an
// empty text is one empty field.
#include <string_view>
#include <vector>

namespace vestra::base {

// The fields of `text`, viewing into it.
std::vector<std::string_view> split_fields(std::string_view text, char separator);

}  // namespace vestra::base
