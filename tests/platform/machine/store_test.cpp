#include "platform/machine/store.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "support/temp_machine.h"

namespace vestra::platform::machine {
namespace {

using StoreTest = testing::TempMachine;

// Cached statements come back reset: a nested use of the same text gets its
// own copy, and a reused copy carries no old binding or half-read row.
TEST_F(StoreTest, CachedStatementsNestAndComeBackClean) {
    Store& store = machine->store();
    store.exec("CREATE TABLE numbers (n INTEGER)");
    for (int64_t n : {1, 2, 3}) store.prepare("INSERT INTO numbers VALUES(?)").bind(1, n).run();
    constexpr std::string_view kBelow = "SELECT n FROM numbers WHERE n < ? ORDER BY n";
    int64_t pairs = 0;
    {
        auto outer = store.prepare(kBelow);
        outer.bind(1, int64_t{4});
        while (outer.step()) {
            auto inner = store.prepare(kBelow);
            inner.bind(1, outer.integer(0));
            while (inner.step()) ++pairs;
        }
    }
    EXPECT_EQ(pairs, 3);  // 1: none, 2: {1}, 3: {1, 2}
    {
        auto half = store.prepare(kBelow);
        half.bind(1, int64_t{4});
        ASSERT_TRUE(half.step());
    }
    auto again = store.prepare(kBelow);
    EXPECT_FALSE(again.step());  // the binding is gone: NULL matches nothing
    EXPECT_THROW(store.prepare("SELECT nothing FROM nowhere"), base::Error);
}

}  // namespace
}  // namespace vestra::platform::machine
