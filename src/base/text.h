#pragma once
// Small text helpers shared by every layer.
#include <string>
#include <string_view>
#include <vector>

namespace vestra::base {

// Equal without regard to ASCII case, as Windows compares names.
bool same_text(std::string_view a, std::string_view b);

}  // namespace vestra::base
