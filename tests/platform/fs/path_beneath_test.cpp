// Paths below a root folder as text: what the site operations resolve a caller's
// relative path to.
#include <gtest/gtest.h>

#include "platform/fs/paths.h"

namespace vestra::platform::fs {
namespace {

// Each case joins a relative path onto a root or expects nullopt. Separators of either kind become
// backslashes, repeated ones collapse, trailing dots and spaces are trimmed ("a. " gives "\\a"), a
// trailing separator stays, and the root is rewritten ("d:/www/web/" becomes "D:\\www\\web").
// "..\\web2" is refused although its text starts like the root, because names are compared whole.
TEST(PathBeneath, StaysBelowTheRootByWholeNames) {
    struct Case {
        std::string root, relative;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"D:\\www\\web", "", "D:\\www\\web"},
        {"D:\\www\\web", "a/b\\c", "D:\\www\\web\\a\\b\\c"},
        {"D:\\www\\web", "a\\..\\b\\.\\\\c\\", "D:\\www\\web\\b\\c\\"},
        {"d:/www/web/", "a. ", "D:\\www\\web\\a"},
        {"D:\\www\\web", "a\\..", "D:\\www\\web"},
        {"D:\\", "", "D:\\"},
        {"D:\\www\\web", "..", std::nullopt},
        {"D:\\www\\web", "..\\web2", std::nullopt},
        {"D:\\www\\web", "a\\...\\..", std::nullopt},
        {"D:\\www\\web", ". .", std::nullopt},
        {"D:\\www\\web", "\\..\\x", std::nullopt},
        {"D:\\www\\web", "C:\\x", std::nullopt},
        {"D:\\www\\web", "a\"b", std::nullopt},
        {"D:\\www\\web", std::string("a\0b", 3), std::nullopt},
        {"D:\\www\\web", "a\r\n", std::nullopt},
        {"0", "a", std::nullopt},
        {"", "a", std::nullopt},
        {"www\\web", "a", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(path_beneath(c.root, c.relative), c.expected) << c.root << " | " << c.relative;
}

// leads_above judges only whether the steps climb above the start: "..a\\b" is a name, not a step
// up, and "a\"b" or "C:\\x" do not lead above even though path_beneath refuses them for other
// reasons.
TEST(PathBeneath, LeadingAboveIsTheTextAloneNotItsCharacters) {
    for (const std::string relative : {"..", "a\\..\\..", ". .\\x", "\\..\\x", "a\\...\\..\\.."})
        EXPECT_TRUE(leads_above(relative)) << relative;
    for (const std::string relative : {"", "a\\..", "a\"b", "a\r\n", "C:\\x", "..a\\b"})
        EXPECT_FALSE(leads_above(relative)) << relative;
}

}  // namespace
}  // namespace vestra::platform::fs
