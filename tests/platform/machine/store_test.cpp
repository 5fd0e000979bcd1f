#include "platform/machine/store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/machine/machine.h"
#include "support/child.h"
#include "support/temp_machine.h"

namespace vestra::platform::machine {
namespace {

using StoreTest = testing::TempMachine;

void follow_commits(Store& store, const std::filesystem::path& root, const std::string& table) {
    auto other_process = [&](std::vector<std::string> args) {
        args.insert(args.begin(), VESTRA_BIN_DIR "/vestra-machine");
        const auto f = testing::run_tool(args, {"VESTRA_MACHINE=" + root.string()});
        ASSERT_EQ(f.status, 0) << args[1] << ": " << f.err;
    };
    const std::vector<std::vector<std::string>> commits = {
        {"set", "computer_name", "OTHER"},
        {"fault", "add", "system", "GetComputerName", "*", "5", "denied"},
        {"set", "computer_name", "ANOTHER"},
        {"fault", "clear"},
    };
    Store::ChangeMark before = store.change_mark();
    for (const auto& commit : commits) {
        other_process(commit);
        const Store::ChangeMark after = store.change_mark();
        EXPECT_NE(after, before) << commit[0] << " " << commit[1];
        EXPECT_EQ(store.change_mark(), after) << "nothing committed since " << commit[0];
        before = after;
    }
    other_process({"fault", "list"});
    EXPECT_EQ(store.change_mark(), before) << "a reader commits nothing";

    auto second = Machine::open(root);
    second->set_setting("computer_name", "THIRD");
    EXPECT_NE(store.change_mark(), before);

    store.exec("CREATE TABLE " + table + " (n INTEGER)");
    const Store::ChangeMark own_before = store.change_mark();
    store.exec("INSERT INTO " + table + " VALUES (1)");
    EXPECT_NE(store.change_mark(), own_before);
}

// Inside a read transaction the mark is what the transaction sees: another
// process's commit shows at the first look after the transaction ends.
TEST_F(StoreTest, ChangeMarkInsideAReadingFollowsWhatItSees) {
    Store& store = machine->store();
    const auto set_elsewhere = [&](const std::string& name) {
        const auto f = testing::run_tool({VESTRA_BIN_DIR "/vestra-machine", "set", "computer_name", name},
                                         {"VESTRA_MACHINE=" + machine->root().string()});
        ASSERT_EQ(f.status, 0) << f.err;
    };
    const auto computer_name = [&] {
        auto q = store.prepare("SELECT value FROM settings WHERE key = 'computer_name'");
        return q.step() ? q.text(0) : std::string();
    };
    Store::ChangeMark inside;
    {
        Store::Reading reading(store);
        const std::string before = computer_name();
        inside = store.change_mark();
        set_elsewhere("ELSEWHERE");
        EXPECT_EQ(store.change_mark(), inside) << "the reading still sees the old store";
        EXPECT_EQ(computer_name(), before);
    }
    const Store::ChangeMark after = store.change_mark();
    EXPECT_NE(after, inside);
    {
        Store::Reading reading(store);
        EXPECT_EQ(computer_name(), "ELSEWHERE");
        EXPECT_EQ(store.change_mark(), after) << "nothing committed since";
        set_elsewhere("AGAIN");
    }
    Store::Reading reading(store);
    EXPECT_EQ(computer_name(), "AGAIN");
    EXPECT_NE(store.change_mark(), after) << "a commit before this reading began";
}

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

// The mark moves on the very next look after any commit: another process's,
// another connection's of this process, or this connection's own; it stays
// while nothing is committed, also when another process only reads.
TEST_F(StoreTest, ChangeMarkFollowsEveryCommitAtTheNextLook) {
    Store& store = machine->store();
    follow_commits(store, machine->root(), "first_round");
    follow_commits(store, machine->root(), "second_round");  // with the index's header mapped from the start
}

}  // namespace
}  // namespace vestra::platform::machine
