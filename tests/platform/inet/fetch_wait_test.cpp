// How long a machine's fetches may take: its setting, by the one rule of count settings.
#include <gtest/gtest.h>

#include "platform/inet/http_get.h"
#include "support/temp_machine.h"

namespace vestra::platform::inet {
namespace {

class FetchWait : public testing::TempMachine {};

TEST_F(FetchWait, TheSettingOrTheDefaultButNeverWithoutEnd) {
    EXPECT_EQ(fetch_wait(*machine), std::chrono::seconds(300));
    struct Case {
        const char* value;
        int64_t seconds;
    };
    for (const Case& c : {Case{"2", 2}, Case{" 45 ", 45}, Case{"0", 300}, Case{"-5", 300}, Case{"1.5", 300},
                          Case{"soon", 300}, Case{"", 300}, Case{"86400", 86400}, Case{"86401", 300},
                          Case{"99999999999999999999", 300}, Case{"100000000000", 300}}) {
        machine->set_setting("fetch_wait_seconds", c.value);
        EXPECT_EQ(fetch_wait(*machine), std::chrono::seconds(c.seconds)) << '"' << c.value << '"';
    }
}

}  // namespace
}  // namespace vestra::platform::inet
