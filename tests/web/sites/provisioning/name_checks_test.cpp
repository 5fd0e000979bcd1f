// The two name checks shared by the site and FTP space operations.
#include <gtest/gtest.h>

#include "web/sites/name_checks.h"

namespace vestra::web::sites {
namespace {

TEST(NameChecks, AllowedSetsIgnoreCase) {
    const struct {
        const char* name;
        bool host;
        bool account;
    } cases[] = {
        {"", true, true},
        {"abc-XYZ-019", true, true},
        {"0", true, false},  // the lookups' text for a missing site
        {"00", true, true},
        {"www.Example.com", true, false},
        {"a_b", false, false},
        {"a b", false, false},
        {"a\\b", false, false},
        {"a/b", false, false},
        {"a:b", false, false},
        {"a\tb", false, false},
        {"例子", false, false},
        {"ａｂ", false, false},  // full-width letters are not the listed ones
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host_name_passes(std::string_view(c.name)), c.host);
        EXPECT_EQ(account_name_passes(std::string_view(c.name)), c.account);
    }
    // Every other ASCII character fails.
    for (int c = 1; c < 128; ++c) {
        const char ch = static_cast<char>(c);
        const bool listed = std::isalnum(c) || ch == '-';
        EXPECT_EQ(account_name_passes(std::string(1, ch)), listed && ch != '0') << c;
        EXPECT_EQ(host_name_passes(std::string(1, ch)), listed || ch == '.') << c;
    }
}

TEST(NameChecks, VariantsAreCheckedAsText) {
    EXPECT_TRUE(account_name_passes(base::Variant(int32_t{42})));
    EXPECT_TRUE(host_name_passes(base::Variant()));
    EXPECT_FALSE(host_name_passes(base::Variant(base::Array{base::Variant("a")})));
}

}  // namespace
}  // namespace vestra::web::sites
