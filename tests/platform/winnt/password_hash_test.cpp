#include "platform/winnt/password_hash.h"

#include <gtest/gtest.h>

#include "support/temp_machine.h"

namespace vestra::platform::winnt {
namespace {

using PasswordHash = testing::TempMachine;

// yescrypt keeps its cost in the parameters after "$y$": a lower cost must
// show there, and every cost must still verify.
TEST(PasswordHashCost, CostIsKeptInTheHashAndStillVerifies) {
    const std::string standard = hash_password("Pa55-word", 0);
    const std::string cheap = hash_password("Pa55-word", 1);
    const auto params = [](const std::string& hash) { return hash.substr(0, hash.find('$', 3)); };
    EXPECT_NE(params(standard), params(cheap));
    for (const std::string& hash : {standard, cheap}) {
        EXPECT_TRUE(password_matches("Pa55-word", hash)) << hash;
        EXPECT_FALSE(password_matches("pa55-word", hash)) << hash;
    }
}

TEST_F(PasswordHash, CostComesFromTheMachineSettingElseTheDefault) {
    const struct {
        const char* setting;
        unsigned long cost;
    } cases[] = {{"", 0}, {"1", 1}, {"11", 11}, {"12", 0}, {"-1", 0}, {"3x", 0}, {" 3", 0}, {"99999999999999999999", 0}};
    for (const auto& c : cases) {
        machine->set_setting("password_hash_cost", c.setting);
        EXPECT_EQ(password_hash_cost(*machine), c.cost) << '"' << c.setting << '"';
    }
}

}  // namespace
}  // namespace vestra::platform::winnt
