#pragma once
// Item lists: argument texts whose items each end with "|". The text after the
// last "|" is not an item, and items are taken unchanged, without trimming; an
// empty piece between two "|" is an empty item.
#include <string>
#include <string_view>
#include <vector>

namespace vestra::base {

// The items of `text`; none when it holds no "|".
std::vector<std::string> item_list(std::string_view text);

}  // namespace vestra::base
