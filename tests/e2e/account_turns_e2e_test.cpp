// Calls on one account take turns on the server that runs them, whether the
// panel's call runs on the master itself or is forwarded through vestra-page: a
// deletesite that waited for the account's turn never removes a site that took
// the number meanwhile, and two at once remove a site once.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "accounts/windows/account_work_lock.h"
#include "host/host_object.h"
#include "platform/machine/machine.h"
#include "platform/metabase/metabase.h"
#include "platform/quota/volume_quota.h"
#include "platform/winnt/account_store.h"
#include "platform/winnt/directory.h"
#include "support/lock_watch.h"
#include "support/temp_machine.h"
#include "support/two_servers.h"
#include "vestra_build_config.h"

namespace vestra::testing {
namespace {
namespace fs = std::filesystem;
namespace metabase = platform::metabase;
using accounts::windows::AccountWorkLock;

// How the panel's call reaches the server that runs it.
struct Road {
    const char* name;
    const char* side;  // the machine that runs the operation
    bool forwarded;
};
constexpr Road kRoads[] = {{"on the master itself", "master", false}, {"through the page", "controlled", true}};

// createsite for `account` wanting number 1 on C:\www: volume quota, IIS FTP,
// a dedicated pool.
std::vector<std::string> new_site(const std::string& account) {
    return {"1", "1", account, "Pa55-word", "", "", "", "example.com", "", "0", "0", "50", "C:\\www", "1", "", "",
            "", "1", "0", "", "4", "", "", "Users", "1", ""};
}
// deletesite of site 1 with its files, pool and volume quota.
const std::vector<std::string> kDeleteSite1 = {"1", "1", "1", "0", "", "1", "", "1"};

class AccountWorkLocksEndToEnd : public TwoServers {
protected:
    void SetUp() override {
        TwoServers::SetUp();
        for (const char* side : {"master", "controlled"})
            fs::create_directories(dir / side / "machine" / "drives" / "c" / "www");
        access_file("&" + access_digest("secret") + "&All_IP");
    }

    std::string call(const Road& road, const std::string& member, const std::vector<std::string>& own) const {
        if (road.forwarded) return master(member, own).out;
        std::vector<std::string> argv{std::string(VESTRA_BIN_DIR) + "/vestractl", "vestra_m.host", member};
        argv.insert(argv.end(), own.begin(), own.end());
        return run_tool(argv, env("master")).out;
    }
};

TEST_F(AccountWorkLocksEndToEnd, ADeletesiteThatWaitedNeverRemovesTheSiteThatTookTheNumber) {
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        ASSERT_EQ(call(road, "createsite", new_site("alice")), "1\n");
        auto machine = open(road.side);
        host::HostObject here(frame::Build::master, dir / road.side / "component", machine);
        std::future<std::string> queued;
        {
            // Another call on alice's account holds her turn; the queued
            // deletesite read site 1 as alice's and waits for it.
            const AccountWorkLock other_call(*machine, "alice");
            queued = std::async(std::launch::async, [&] { return call(road, "deletesite", kDeleteSite1); });
            ASSERT_TRUE(await_descriptors(held_lock_file(machine->root()), 2));
            // Meanwhile site 1 is deleted (by the holder itself: the turn is
            // its thread's) and a new customer's site takes the number.
            std::vector<base::Variant> remove(kDeleteSite1.begin(), kDeleteSite1.end());
            EXPECT_EQ(text_of(here.invoke("deletesite", remove)), "1");
            ASSERT_EQ(call(road, "createsite", new_site("bob")), "1\n");
        }
        EXPECT_EQ(queued.get(), "-600100\n");
        EXPECT_EQ(metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/1").get("AnonymousUserName").text(), "bob");
        EXPECT_TRUE(binds(*machine, "IIS://127.0.0.1/W3SVC/AppPools/bob"));
        EXPECT_TRUE(binds(*machine, "IIS://127.0.0.1/MSFTPSVC/1/ROOT/bob"));
        EXPECT_TRUE(fs::is_directory(dir / road.side / "machine" / "drives" / "c" / "www" / "bob" / "web"));
        EXPECT_TRUE(platform::winnt::logon_user(*machine, "bob", "Pa55-word"));
        const auto quotas = platform::quota::volume_quota_entries(*machine, 'c');
        ASSERT_EQ(quotas.size(), 1u);
        EXPECT_EQ(quotas[0].account, "bob");
    }
}

TEST_F(AccountWorkLocksEndToEnd, TwoDeletesitesOfOneSiteAtOnceRemoveItOnce) {
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        ASSERT_EQ(call(road, "createsite", new_site("alice")), "1\n");
        auto machine = open(road.side);
        std::future<std::string> first, second;
        {
            // Both calls are let go at once, when both are seen waiting.
            const AccountWorkLock other_call(*machine, "alice");
            first = std::async(std::launch::async, [&] { return call(road, "deletesite", kDeleteSite1); });
            second = std::async(std::launch::async, [&] { return call(road, "deletesite", kDeleteSite1); });
            ASSERT_TRUE(await_descriptors(held_lock_file(machine->root()), 3));
        }
        std::vector<std::string> answers{first.get(), second.get()};
        std::sort(answers.begin(), answers.end());
        EXPECT_EQ(answers, (std::vector<std::string>{"-600100\n", "1\n"}));
        EXPECT_FALSE(binds(*machine, "IIS://127.0.0.1/W3SVC/1"));
        EXPECT_FALSE(platform::winnt::find_account(*machine, "alice"));
    }
}

}  // namespace
}  // namespace vestra::testing
