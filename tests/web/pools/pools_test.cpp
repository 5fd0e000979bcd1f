// Application pools: creating, changing, deleting, running, listing, and putting
// a site into one.
#include "platform/machine/fault_rules.h"
#include "platform/metabase/metabase.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {

namespace metabase = platform::metabase;
using base::Variant;

// An empty Variant, passed where a test gives no value.
const Variant kNone;

class Pools : public TempMachine {
protected:
    // creatiisapp / editiisapp with their seven arguments.
    std::string pool_call(const char* member, Variant name, Variant cpubfb, Variant cputime, Variant cpucs,
                          Variant apptype, Variant ftpuser = Variant(""), Variant password = Variant("")) {
        return text_of(call(member, {std::move(name), std::move(cpubfb), std::move(cputime), std::move(cpucs),
                                     std::move(apptype), std::move(ftpuser), std::move(password)}));
    }
    // Creates a pool with CPU limit text "10", reset interval "5" and action "0". The limit is
    // stored times 1000, so CPULimit reads 10000.
    std::string create(const char* name, Variant apptype = Variant("1")) {
        return pool_call("creatiisapp", Variant(name), Variant("10"), Variant("5"), Variant("0"), std::move(apptype));
    }
    metabase::Node pool(const std::string& name) {
        return metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/AppPools/" + name);
    }
    // Only properties stored on the pool node itself count, not values read through inheritance.
    bool has_own(const std::string& name, std::string_view property) {
        for (auto& [stored, value] : pool(name).own_properties())
            if (stored == property) return true;
        return false;
    }
    size_t pool_count() { return metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/AppPools").children().size(); }
    void add_fault(const char* operation, const std::string& target) {
        platform::machine::add_fault_rule(machine->store(), {0, "metabase", operation, target, -7, "injected"});
    }
    // Deletes every child of AppPools so that a listing holds only the pools a test creates.
    void remove_all_pools() {
        auto pools = metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/AppPools");
        for (auto& p : pools.children()) pools.remove("IIsApplicationPool", p.name());
    }
};

// Kind 1 gives identity 2, 2 gives 1 and 3 gives 0. Any other kind, whether empty, missing or not
// a number, falls back to 2, and no account is stored for these kinds.
TEST_F(Pools, CreateSetsIdentityByKind) {
    const struct {
        Variant apptype;
        int32_t identity;
    } cases[] = {
        {Variant("1"), 2}, {Variant(int32_t{2}), 1}, {Variant("3"), 0}, {Variant("9"), 2},
        {Variant(""), 2},  {kNone, 2},               {Variant("x"), 2},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "p" + std::to_string(n++);
        SCOPED_TRACE(name);
        EXPECT_EQ(create(name.c_str(), c.apptype), "1");
        EXPECT_EQ(pool(name).class_name(), "IIsApplicationPool");
        EXPECT_EQ(pool(name).get("AppPoolIdentityType").number(), c.identity);
        EXPECT_FALSE(has_own(name, "WAMUserName"));
    }
}

// Kind 4 sets identity 3 and stores both account fields only when the name and the password are
// both non-empty.
TEST_F(Pools, CreateWithAnAccountOnlyWhenNameAndPasswordAreBothGiven) {
    EXPECT_EQ(pool_call("creatiisapp", Variant("full"), kNone, kNone, kNone, Variant("4"), Variant("alice"),
                        Variant("s3cret")),
              "1");
    EXPECT_EQ(pool("full").get("AppPoolIdentityType").number(), 3);
    EXPECT_EQ(pool("full").get("WAMUserName").text(), "alice");
    EXPECT_EQ(pool("full").get("WAMUserPass").text(), "s3cret");

    for (const char* name : {"nouser", "nopass"}) {
        // "nopass" gets the name with an empty password, and "nouser" the password with an empty
        // name; both still get identity 3 but no account.
        const bool user = std::string_view(name) == "nopass";
        EXPECT_EQ(pool_call("creatiisapp", Variant(name), kNone, kNone, kNone, Variant(int32_t{4}),
                            Variant(user ? "alice" : ""), Variant(user ? "" : "s3cret")),
                  "1");
        EXPECT_EQ(pool(name).get("AppPoolIdentityType").number(), 3);
        EXPECT_FALSE(has_own(name, "WAMUserName"));
        EXPECT_FALSE(has_own(name, "WAMUserPass"));
    }
}

TEST_F(Pools, CreateOnAnExistingPoolChangesNothing) {
    ASSERT_EQ(create("a"), "1");
    EXPECT_EQ(pool("a").get("CPULimit").number(), 10000);
    // The existing pool is kept as created, and the limit, interval, action and kind given here
    // are all ignored.
    EXPECT_EQ(pool_call("creatiisapp", Variant("a"), Variant("50"), Variant("9"), Variant("1"), Variant("3")),
              "-101201");
    EXPECT_EQ(pool("a").get("CPULimit").number(), 10000);
    EXPECT_EQ(pool("a").get("AppPoolIdentityType").number(), 2);
}

// Each call changes only the settings given as usable numbers, whether number or text; the rest
// keep their last value. "30" gives 30 × 1000 = 30000 and 2.5 gives 2500. For "0.5" the limit is
// 500, a missing interval keeps 8, and action "2", being neither 0 nor 1, keeps 0. Empty, missing,
// "abc" and "x1" change nothing, " 12 " is read as 12, and the double 1.0 as action 1.
TEST_F(Pools, CpuSettingsFromNumbersOrTheirText) {
    ASSERT_EQ(create("c"), "1");
    const struct {
        Variant cpubfb, cputime, cpucs;
        int32_t limit, interval, action;  // after the call
    } cases[] = {
        {Variant("30"), Variant("7"), Variant("1"), 30000, 7, 1},
        {Variant(2.5), Variant(int32_t{8}), Variant(int32_t{0}), 2500, 8, 0},
        {Variant("0.5"), kNone, Variant("2"), 500, 8, 0},
        {Variant(""), Variant(""), Variant(""), 500, 8, 0},
        {kNone, Variant("abc"), kNone, 500, 8, 0},
        {Variant("x1"), Variant(" 12 "), Variant(1.0), 500, 12, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(base::to_text(c.cpubfb) + "/" + base::to_text(c.cputime) + "/" + base::to_text(c.cpucs));
        EXPECT_EQ(pool_call("editiisapp", Variant("c"), c.cpubfb, c.cputime, c.cpucs, Variant("1")), "1");
        EXPECT_EQ(pool("c").get("CPULimit").number(), c.limit);
        EXPECT_EQ(pool("c").get("CPUResetInterval").number(), c.interval);
        EXPECT_EQ(pool("c").get("CPUAction").number(), c.action);
    }
    // A limit beyond 32 bits is passed over; the other settings still land.
    EXPECT_EQ(pool_call("editiisapp", Variant("c"), Variant("9999999"), Variant("3"), kNone, Variant("1")), "1");
    // 9999999 × 1000 = 9999999000, which exceeds 2147483647.
    EXPECT_EQ(pool("c").get("CPULimit").number(), 500);
    EXPECT_EQ(pool("c").get("CPUResetInterval").number(), 3);
}

// Edit writes the account name whenever one is given and the password only together with a name,
// so a name with an empty password keeps the old password.
TEST_F(Pools, EditKeepsThePasswordWhenOnlyTheNameIsGiven) {
    ASSERT_EQ(pool_call("creatiisapp", Variant("e"), kNone, kNone, kNone, Variant("4"), Variant("alice"),
                        Variant("old")),
              "1");
    EXPECT_EQ(pool_call("editiisapp", Variant("e"), kNone, kNone, kNone, Variant("4"), Variant("bob"), Variant("")),
              "1");
    EXPECT_EQ(pool("e").get("WAMUserName").text(), "bob");
    EXPECT_EQ(pool("e").get("WAMUserPass").text(), "old");
    // No name: neither is written.
    EXPECT_EQ(pool_call("editiisapp", Variant("e"), kNone, kNone, kNone, Variant("4"), Variant(""), Variant("new")),
              "1");
    EXPECT_EQ(pool("e").get("WAMUserName").text(), "bob");
    EXPECT_EQ(pool("e").get("WAMUserPass").text(), "old");
    EXPECT_EQ(pool_call("editiisapp", Variant("e"), kNone, kNone, kNone, Variant("4"), Variant("carol"),
                        Variant("new")),
              "1");
    EXPECT_EQ(pool("e").get("WAMUserPass").text(), "new");
    // Another kind leaves the stored account as it is.
    EXPECT_EQ(pool_call("editiisapp", Variant("e"), kNone, kNone, kNone, Variant("3")), "1");
    EXPECT_EQ(pool("e").get("AppPoolIdentityType").number(), 0);
    EXPECT_EQ(pool("e").get("WAMUserName").text(), "carol");
}

// Each member has its own code for a pool that does not exist; recycling answers -101205 where the
// others answer -101203.
TEST_F(Pools, MissingPoolGivesEachMembersCode) {
    EXPECT_EQ(pool_call("editiisapp", Variant("nope"), Variant("1"), kNone, kNone, Variant("1")), "-101203");
    EXPECT_EQ(text_of(call("deliisapp", {Variant("nope")})), "-101203");
    EXPECT_EQ(text_of(call("iisappstate", {Variant("nope"), Variant("1")})), "-101203");
    EXPECT_EQ(text_of(call("appretime", {Variant("nope"), Variant("01:00|")})), "-101203");
    EXPECT_EQ(text_of(call("iisapprecycle", {Variant("nope")})), "-101205");
}

// A pool never runs as a built-in or service account (in any form Windows reads
// as one) with a caller's password: refused, nothing made or changed. Other
// kinds and hosting accounts go on.
TEST_F(Pools, NoPoolRunsAsAProtectedAccount) {
    // The shared pool gives edit an existing target, and the pool count taken here shows that the
    // refused creates add nothing.
    ASSERT_EQ(create("shared"), "1");
    const size_t pools = pool_count();
    // Covers forms with a trailing dot or a leading blank as well as group names; each is refused
    // for kind 4 with a password.
    for (const char* account : {"Administrator", "administrator.", " Guest", "SYSTEM", "IUSR_web01", "EasyMailSvc",
                                "Administrators", "Everyone"}) {
        SCOPED_TRACE(account);
        EXPECT_EQ(pool_call("creatiisapp", Variant("pool"), Variant("50"), Variant("5"), Variant("1"), Variant("4"),
                            Variant(account), Variant("Pw")),
                  "-101201");
        EXPECT_EQ(pool_call("editiisapp", Variant("shared"), kNone, kNone, kNone, Variant(int32_t{4}),
                            Variant(account), Variant("Pw")),
                  "-101203");
    }
    EXPECT_EQ(pool_count(), pools);
    EXPECT_EQ(pool("shared").get("AppPoolIdentityType").number(), 2);
    EXPECT_FALSE(has_own("shared", "WAMUserName"));
    // Kind 1 stores no account, so the same name with a password is accepted here.
    EXPECT_EQ(pool_call("creatiisapp", Variant("pool"), kNone, kNone, kNone, Variant("1"), Variant("Administrator"),
                        Variant("Pw")),
              "1");
    // An ordinary account is stored on the pool.
    EXPECT_EQ(pool_call("editiisapp", Variant("shared"), kNone, kNone, kNone, Variant("4"), Variant("site1"),
                        Variant("Pw")),
              "1");
    EXPECT_EQ(pool("shared").get("WAMUserName").text(), "site1");
}

// A pool name is one path segment; anything else names no pool and touches nothing.
TEST_F(Pools, NameThatIsNotOneSegmentTouchesNothing) {
    // A node a crafted name could otherwise reach.
    auto site = metabase::bind(*machine, "IIS://127.0.0.1/W3SVC").create("IIsWebServer", "1");
    site.set_info();
    const size_t pools = pool_count();
    // Empty, missing, "." and "..", names holding "/" or "\\", a tab or the DEL character all get
    // each member's missing-pool code, and creation gets -101201.
    for (const Variant& name : {Variant(""), kNone, Variant("."), Variant(".."), Variant("../1"),
                                Variant("DefaultAppPool/x"), Variant("a\\b"), Variant("a\tb"), Variant("a\x7f")}) {
        SCOPED_TRACE(base::to_text(name));
        EXPECT_EQ(pool_call("creatiisapp", name, Variant("5"), kNone, kNone, Variant("1")), "-101201");
        EXPECT_EQ(pool_call("editiisapp", name, Variant("5"), kNone, kNone, Variant("1")), "-101203");
        EXPECT_EQ(text_of(call("deliisapp", {name})), "-101203");
        EXPECT_EQ(text_of(call("iisappstate", {name, Variant("0")})), "-101203");
        EXPECT_EQ(text_of(call("appretime", {name, Variant("")})), "-101203");
        EXPECT_EQ(text_of(call("iisapprecycle", {name})), "-101205");
    }
    EXPECT_EQ(pool_count(), pools);
    EXPECT_EQ(metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/1").own_properties().size(), 0u);
    // Any other text is a name: Chinese, blanks, commas.
    EXPECT_EQ(create(" 池,1;"), "1");
    EXPECT_EQ(pool(" 池,1;").name(), " 池,1;");
}

TEST_F(Pools, DeleteRemovesOnlyThePool) {
    ASSERT_EQ(create("d"), "1");
    auto root = metabase::bind(*machine, "IIS://127.0.0.1/W3SVC").create("IIsWebServer", "2");
    root.set_info();
    auto dir = root.create("IIsWebVirtualDir", "ROOT");
    dir.put("AppPoolId", "d");
    dir.set_info();

    // With deletion made to fail, the call gives -101202 and the pool can still be bound.
    add_fault("Delete", "*/AppPools/d");
    EXPECT_EQ(text_of(call("deliisapp", {Variant("d")})), "-101202");
    EXPECT_NO_THROW(pool("d"));
    platform::machine::clear_fault_rules(machine->store());

    EXPECT_EQ(text_of(call("deliisapp", {Variant("d")})), "1");
    // The removed pool can no longer be bound, while site 2's ROOT still names "d", so deleting a
    // pool does not touch nodes that refer to it.
    EXPECT_THROW(pool("d"), base::Error);
    EXPECT_EQ(metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/2/ROOT").get("AppPoolId").text(), "d");
}

TEST_F(Pools, StartStopAndRecycle) {
    ASSERT_EQ(create("r"), "1");
    // State "0" stores AppPoolState 4 and state 1 stores 2; the value 5 leaves 4 as it was.
    EXPECT_EQ(text_of(call("iisappstate", {Variant("r"), Variant("0")})), "1");
    EXPECT_EQ(pool("r").get("AppPoolState").number(), 4);
    EXPECT_EQ(text_of(call("iisappstate", {Variant("r"), Variant(int32_t{5})})), "1");
    EXPECT_EQ(pool("r").get("AppPoolState").number(), 4);
    // Recycling a stopped pool fails inside and is not reported.
    EXPECT_EQ(text_of(call("iisapprecycle", {Variant("r")})), "1");
    EXPECT_EQ(text_of(call("iisappstate", {Variant("r"), Variant(int32_t{1})})), "1");
    EXPECT_EQ(pool("r").get("AppPoolState").number(), 2);
    EXPECT_EQ(text_of(call("iisapprecycle", {Variant("r")})), "1");
    // A start that fails still answers 1.
    add_fault("Stop", "*/AppPools/r");
    EXPECT_EQ(text_of(call("iisappstate", {Variant("r"), Variant("0")})), "1");
    EXPECT_EQ(pool("r").get("AppPoolState").number(), 2);
}

// The text is cut at each "|", and only items followed by one are kept. "01:00|02:30|03:00" drops
// 03:00, "05:00" gives an empty list, and "|04:00|" keeps a leading empty item.
TEST_F(Pools, RestartTimesFromAnItemList) {
    ASSERT_EQ(create("t"), "1");
    const struct {
        const char* retime;
        metabase::List times;
    } cases[] = {
        {"01:00|02:30|", {"01:00", "02:30"}},
        {"01:00|02:30|03:00", {"01:00", "02:30"}},
        {"", {}},
        {"|04:00|", {"", "04:00"}},
        {"05:00", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.retime);
        EXPECT_EQ(text_of(call("appretime", {Variant("t"), Variant(c.retime)})), "1");
        EXPECT_EQ(pool("t").get("PeriodicRestartSchedule").list(), c.times);
    }
}

TEST_F(Pools, ListingIsEmptyWithoutPools) {
    remove_all_pools();
    // With no pools, the call succeeds with an empty value, not an error.
    const auto result = call("listapppool", {});
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.value.is_empty());
}

TEST_F(Pools, ListingRecordsInOrderWithTheirTexts) {
    remove_all_pools();
    // Names and the account below hold commas and a semicolon, which the listing prints unchanged.
    ASSERT_EQ(pool_call("creatiisapp", Variant("a,b;c"), Variant("0.5"), Variant("5"), Variant("0"), Variant("1")), "1");
    ASSERT_EQ(pool_call("creatiisapp", Variant("sys"), Variant("30"), Variant("10"), Variant("1"), Variant("3")), "1");
    ASSERT_EQ(pool_call("creatiisapp", Variant("svc"), Variant("2.5"), kNone, kNone, Variant("2")), "1");
    ASSERT_EQ(pool_call("creatiisapp", Variant("own"), Variant("0.001"), kNone, kNone, Variant("4"),
                        Variant("u,1"), Variant("pw")),
              "1");
    ASSERT_EQ(text_of(call("appretime", {Variant("sys"), Variant("01:00|13:30|")})), "1");
    ASSERT_EQ(text_of(call("iisappstate", {Variant("svc"), Variant("0")})), "1");

    // Each record starts with ";" and holds these comma-separated fields: name; the limit as given
    // (CPULimit / 1000, so 0.001 for 1); reset interval, where a missing interval shows 5; action
    // text; identity text; account name; 0 for the pool stopped with state "0", else 1; and the
    // restart times text, or -1 when there are none. Actions 0 and 1 and identities 2, 0, 1 and 3
    // each have their own text.
    EXPECT_EQ(text_of(call("listapppool", {})),
              ";a,b;c,0.5,5,无操作,网络服务,,1,-1"
              ";sys,30,10,强制关闭,本地系统,,1,01:00|13:30|"
              ";svc,2.5,5,无操作,本地服务,,0,-1"
              ";own,0.001,5,无操作,自定义配置,u,1,1,-1");

    // A pool whose own fields cannot be read is left out; the others stay.
    add_fault("Get", "IIS://127.0.0.1/W3SVC/AppPools/sys");
    // Reading the fields of sys fails, so its record alone is left out.
    EXPECT_EQ(text_of(call("listapppool", {})),
              ";a,b;c,0.5,5,无操作,网络服务,,1,-1"
              ";svc,2.5,5,无操作,本地服务,,0,-1"
              ";own,0.001,5,无操作,自定义配置,u,1,1,-1");
    // When the pool list itself cannot be read, the value is empty.
    add_fault("Children", "IIS://127.0.0.1/W3SVC/AppPools");
    EXPECT_TRUE(call("listapppool", {}).value.is_empty());
}

// Restart times that cannot be read show as "-1"; a pool whose CPU limit cannot be
// read adds no record.
TEST_F(Pools, ListingWithStoredValuesThatCannotBeRead) {
    remove_all_pools();
    ASSERT_EQ(create("times"), "1");
    ASSERT_EQ(text_of(call("appretime", {Variant("times"), Variant("01:00|")})), "1");
    ASSERT_EQ(create("limit"), "1");
    // Overwrites, straight through the store's SQL tables, the stored value of one property of the
    // named pool with text that no longer reads back, so get on it throws.
    auto damage = [&](const char* pool_name, const char* property) {
        machine->store()
            .prepare("UPDATE metabase_properties SET value = 'damaged' WHERE name = ?"
                     " AND node = (SELECT id FROM metabase_nodes WHERE name = ?)")
            .bind(1, property)
            .bind(2, pool_name)
            .run();
    };
    damage("times", "PeriodicRestartSchedule");
    damage("limit", "CPULimit");
    EXPECT_THROW(pool("times").get("PeriodicRestartSchedule"), base::Error);
    EXPECT_THROW(pool("limit").get("CPULimit"), base::Error);
    EXPECT_EQ(text_of(call("listapppool", {})), ";times,10,5,无操作,网络服务,,1,-1");
}

// iisapp stores AppPoolId on the site's ROOT when the folder name is empty and otherwise on
// ROOT/<folder>, creating the folder node with AppFriendlyName set to the folder name.
TEST_F(Pools, SiteOrFolderIntoAPool) {
    auto site = metabase::bind(*machine, "IIS://127.0.0.1/W3SVC").create("IIsWebServer", "5");
    site.set_info();
    site.create("IIsWebVirtualDir", "ROOT").set_info();

    // The pool is named as given, whether or not it exists.
    EXPECT_EQ(text_of(call("iisapp", {Variant("5"), Variant(""), Variant("nosuchpool")})), "1");
    EXPECT_EQ(metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/5/ROOT").get("AppPoolId").text(), "nosuchpool");

    EXPECT_EQ(text_of(call("iisapp", {Variant(int32_t{5}), Variant("app"), Variant("p1")})), "1");
    auto folder = metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/5/ROOT/app");
    EXPECT_EQ(folder.get("AppPoolId").text(), "p1");
    EXPECT_EQ(folder.get("AppFriendlyName").text(), "app");

    for (const char* dirname : {"", "app"}) {
        // Site 6 does not exist and "5/ROOT" is not a site number; both give -601100 for the root
        // and for a folder.
        EXPECT_EQ(text_of(call("iisapp", {Variant("6"), Variant(dirname), Variant("p1")})), "-601100");
        EXPECT_EQ(text_of(call("iisapp", {Variant("5/ROOT"), Variant(dirname), Variant("p1")})), "-601100");
    }
    // Failures after the node step are not reported.
    add_fault("SetInfo", "*/5/ROOT/app");
    EXPECT_EQ(text_of(call("iisapp", {Variant("5"), Variant("app"), Variant("p2")})), "1");
    // p1 from the earlier call stays stored.
    EXPECT_EQ(metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/5/ROOT/app").get("AppPoolId").text(), "p1");
}

}  // namespace
}  // namespace vestra::testing
