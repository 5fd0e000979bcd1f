/*
 * Checks two splitters. split_fields cuts text at every separator and keeps empty pieces, padding
 * blanks and embedded NUL bytes. item_list keeps only the pieces that a bar ends and drops
 * whatever follows the last bar.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "base/fields.h"
#include "base/item_list.h"

namespace vestra::base {
namespace {

TEST(SplitFields, EverySeparatorEndsAField) {
    using Fields = std::vector<std::string_view>;
    const struct {
        std::string_view text;
        Fields fields;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a,b", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {",", {"", ""}},
        {",a,", {"", "a", ""}},
        {" a , b ", {" a ", " b "}},
        {std::string_view("a\0,b", 4), {std::string_view("a\0", 2), "b"}},
    };
    // n separators always give n+1 fields, so even the empty text gives one empty field.
    for (const auto& c : cases) EXPECT_EQ(split_fields(c.text, ','), c.fields) << c.text;
}

TEST(ItemList, OnlyBarEndedPiecesAreItems) {
    using Items = std::vector<std::string>;
    EXPECT_EQ(item_list(""), Items{});
    EXPECT_EQ(item_list("tail"), Items{});
    EXPECT_EQ(item_list("a|b|tail"), (Items{"a", "b"}));
    EXPECT_EQ(item_list("||"), (Items{"", ""}));
}

}  // namespace
}  // namespace vestra::base
