/*
 * Collects each piece that ends with "|" as an owned string; the rest is dropped, so "a|b" gives
 * the single item "a".
 */
#include "base/item_list.h"

namespace vestra::base {

std::vector<std::string> item_list(std::string_view text) {
    std::vector<std::string> items;
    for (size_t bar = text.find('|'); bar != std::string_view::npos; bar = text.find('|')) {
        items.emplace_back(text.substr(0, bar));
        text.remove_prefix(bar + 1);
    }
    return items;
}

}  // namespace vestra::base
