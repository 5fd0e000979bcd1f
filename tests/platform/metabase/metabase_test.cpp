#include "platform/metabase/metabase.h"

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>

#include "platform/machine/fault_rules.h"
#include "platform/metabase/restarts.h"
#include "platform/metabase/tables.h"
#include "support/temp_machine.h"

namespace vestra::platform::metabase {
namespace {

// The web service node that most tests use as the parent of their sites; it also binds as
// "localhost" and in any letter case.
constexpr const char* kService = "IIS://127.0.0.1/W3SVC";

// Fixture with helpers that all act on the temporary machine the base class provides as `machine`.
class Metabase : public testing::TempMachine {
protected:
    // Throws base::Error when the path does not bind; binds() and error_of() rely on that.
    Node bind_path(std::string_view path) { return bind(*machine, path); }

    // Site `number` with a ROOT at `root_path`, stored.
    Node make_site(const std::string& number, const std::string& root_path = "D:\\www\\a\\web") {
        Node site = bind_path(kService).create("IIsWebServer", number);
        site.put("ServerComment", "site " + number);
        // The site must be stored before ROOT is saved, because a save below an unsaved parent
        // fails with path_not_found.
        site.set_info();
        Node root = site.create("IIsWebVirtualDir", "ROOT");
        root.put("Path", root_path);
        root.set_info();
        return site;
    }

    // Any base::Error counts as "does not bind", so this cannot tell a bad path from a missing
    // node.
    bool binds(std::string_view path) {
        try {
            bind_path(path);
            return true;
        } catch (const base::Error&) {
            return false;
        }
    }

    // Returns 0 when the call finishes; other exception types are not caught and reach the test
    // framework.
    int32_t error_of(const std::function<void()>& call) {
        try {
            call();
        } catch (const base::Error& e) {
            return e.number();
        }
        return 0;
    }

    // The rule is for the "metabase" layer with error number -42 and text "injected", which is
    // what the fault tests expect back; the leading 0 is passed as given.
    void add_fault(std::string operation, std::string target) {
        machine::add_fault_rule(machine->store(), {0, "metabase", std::move(operation), std::move(target), -42, "injected"});
    }
};

// Each seeded path is bound in mixed casings, and the node reports its own casing for class and
// name whatever casing was used to reach it.
TEST_F(Metabase, NewMachineIsSeededAndNamesMatchInAnyCase) {
    const struct {
        const char* path;
        const char* cls;
        const char* name;
    } cases[] = {
        {"IIS://127.0.0.1/W3SVC", "IIsWebService", "W3SVC"},
        {"IIS://localhost/w3svc", "IIsWebService", "W3SVC"},
        {"IIS://127.0.0.1/w3svc/Filters", "IIsFilters", "Filters"},
        {"IIS://127.0.0.1/W3SVC/AppPools", "IIsApplicationPools", "AppPools"},
        {"iis://127.0.0.1/W3SVC/apppools/defaultapppool", "IIsApplicationPool", "DefaultAppPool"},
        {"IIS://127.0.0.1/MSFTPSVC/1/ROOT", "IIsFtpVirtualDir", "ROOT"},
        {"IIS://127.0.0.1/msftpsvc/1/root", "IIsFtpVirtualDir", "ROOT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Node node = bind_path(c.path);
        EXPECT_EQ(node.class_name(), c.cls);
        EXPECT_EQ(node.name(), c.name);
        EXPECT_TRUE(node.stored());
    }
    // path() is rebuilt from the stored names: "w3svc/filters" comes back as "W3SVC/Filters".
    EXPECT_EQ(bind_path("IIS://127.0.0.1/w3svc/filters").path(), "IIS://127.0.0.1/W3SVC/Filters");
    // The seeded Filters node has FilterLoadOrder as an empty text rather than a missing property.
    EXPECT_EQ(bind_path("IIS://127.0.0.1/W3SVC/Filters").get("FilterLoadOrder").text(), "");
}

// Covers a trailing slash, an empty segment, "." and ".." segments (even where they would lead
// back to a stored node, as in "1/../1"), a missing site, a bare host, another host or scheme, a
// relative path, the empty string, a missing child and an unknown service.
TEST_F(Metabase, PathsThatNeverBind) {
    make_site("1");
    const char* paths[] = {
        "IIS://127.0.0.1/W3SVC/",          "IIS://127.0.0.1/W3SVC//1",      "IIS://127.0.0.1/W3SVC/./1",
        "IIS://127.0.0.1/W3SVC/1/ROOT/..", "IIS://127.0.0.1/W3SVC/1/../1",  "IIS://127.0.0.1/W3SVC/2",
        "IIS://127.0.0.1",                 "IIS://127.0.0.1/",              "IIS://10.0.0.1/W3SVC",
        "WinNT://127.0.0.1/W3SVC",         "W3SVC/1",                       "",
        "IIS://127.0.0.1/W3SVC/1/ROOT/x",  "IIS://127.0.0.1/NOSUCHSVC",
    };
    for (const char* path : paths) EXPECT_FALSE(binds(path)) << path;
    // The same site's ROOT does bind in lower case, so the refusals above are not caused by the
    // site being absent.
    EXPECT_TRUE(binds("IIS://127.0.0.1/W3SVC/1/root"));
}

TEST_F(Metabase, CreateFailsAtOnceWhenTheChildExistsAndStoresAtSetInfo) {
    Node service = bind_path(kService);
    // The class name is matched in any case, and class_name() gives the seeded spelling.
    Node site = service.create("iiswebserver", "7");
    EXPECT_EQ(site.class_name(), "IIsWebServer");
    EXPECT_FALSE(site.stored());
    // Reserved but not stored: no bind or walk sees it, a second create fails.
    EXPECT_FALSE(binds("IIS://127.0.0.1/W3SVC/7"));
    // The reservation alone makes a second create of the same name fail, even though no bind finds
    // the node yet.
    EXPECT_EQ(error_of([&] { service.create("IIsWebServer", "7"); }), errors::already_exists);
    site.set_info();
    EXPECT_TRUE(site.stored());
    EXPECT_TRUE(binds("IIS://127.0.0.1/w3svc/7"));
    EXPECT_EQ(error_of([&] { service.create("IIsWebServer", "7"); }), errors::already_exists);
    // The seeded Filters node counts as existing when named in a different case.
    EXPECT_EQ(error_of([&] { bind_path(kService).create("IIsFilters", "filters"); }), errors::already_exists);
}

// Dropping the last handle of an unsaved node frees its name, and its unsaved ROOT child goes with
// it, so the new site 8 has no children.
TEST_F(Metabase, AnUnsavedNodeReleasedGivesItsNameBack) {
    Node service = bind_path(kService);
    {
        Node site = service.create("IIsWebServer", "8");
        Node root = site.create("IIsWebVirtualDir", "ROOT");
    }
    Node again = service.create("IIsWebServer", "8");
    again.set_info();
    EXPECT_TRUE(again.children().empty());
}

TEST_F(Metabase, BadNamesAndClassesAreRefused) {
    Node service = bind_path(kService);
    // Only a nonzero error is required for these names; the exact number is not fixed.
    for (const char* name : {"", ".", "..", "a//b", "a/../b"})
        EXPECT_NE(error_of([&] { service.create("IIsWebServer", name); }), 0) << name;
    EXPECT_EQ(error_of([&] { service.create("IIsNoSuchClass", "9"); }), errors::wrong_class);
    // A relative name goes down through stored nodes only.
    EXPECT_EQ(error_of([&] { service.create("IIsWebVirtualDir", "9/ROOT"); }), errors::path_not_found);
    make_site("9");
    Node sub = service.create("IIsWebVirtualDir", "9/ROOT/sub");
    sub.set_info();
    EXPECT_EQ(bind_path("IIS://127.0.0.1/W3SVC/9/ROOT/sub").path(), "IIS://127.0.0.1/W3SVC/9/ROOT/sub");
}

// The class given must match the stored child's class (in any case). A class mismatch gives
// wrong_class, a missing child gives path_not_found, and ".." gives bad_path.
TEST_F(Metabase, GetObjectWantsTheChildOfThatClass) {
    make_site("3");
    Node service = bind_path(kService);
    EXPECT_EQ(service.get_object("IISWEBSERVER", "3").get_object("iiswebvirtualdir", "root").name(), "ROOT");
    EXPECT_EQ(error_of([&] { service.get_object("IIsWebVirtualDir", "3"); }), errors::wrong_class);
    EXPECT_EQ(error_of([&] { service.get_object("IIsWebServer", "4"); }), errors::path_not_found);
    EXPECT_EQ(error_of([&] { service.get_object("IIsWebServer", ".."); }), errors::bad_path);
}

TEST_F(Metabase, PutsAreStagedUntilSetInfo) {
    Node site = make_site("2");
    site.put("ServerBindings", List{"1.2.3.4:80:a.example.com"});
    // Property names match in any case: "maxconnections" is read back below as "MaxConnections".
    site.put("maxconnections", 10);
    // The handle sees its own puts; another bind sees the stored values.
    EXPECT_EQ(site.get("ServerBindings").list(), List{"1.2.3.4:80:a.example.com"});
    Node other = bind_path("IIS://127.0.0.1/W3SVC/2");
    // Before the save, a second handle reads the defaults: an empty list, and -1 for
    // MaxConnections.
    EXPECT_EQ(other.get("ServerBindings").list(), List{});
    EXPECT_EQ(other.get("MaxConnections").number(), -1);
    site.set_info();
    // The handle bound before the save now reads the stored values, so a get reads the store each
    // time rather than a copy taken at bind.
    EXPECT_EQ(other.get("ServerBindings").list(), List{"1.2.3.4:80:a.example.com"});
    EXPECT_EQ(other.get("MaxConnections").number(), 10);
    // Copies of a handle share its staged puts.
    Node copy = other;
    copy.put("ServerComment", "renamed");
    // No set_info has run: the staged put is shared by the copy and the handle it was copied from.
    EXPECT_EQ(other.get("ServerComment").text(), "renamed");
}

// Removing a site takes its stored ROOT, the sub folder and Filters with it in one call.
TEST_F(Metabase, DeleteTakesTheSubtreeAtOnce) {
    Node site = make_site("4");
    Node root = site.get_object("IIsWebVirtualDir", "ROOT");
    root.create("IIsWebVirtualDir", "sub").set_info();
    site.create("IIsFilters", "Filters").set_info();
    bind_path(kService).remove("iiswebserver", "4");
    EXPECT_FALSE(binds("IIS://127.0.0.1/W3SVC/4"));
    EXPECT_FALSE(binds("IIS://127.0.0.1/W3SVC/4/ROOT/sub"));
    // A handle on a deleted node no longer saves.
    root.put("Path", "D:\\x");
    // The handle taken before the delete still stages puts, but its save finds no node and fails
    // with path_not_found.
    EXPECT_EQ(error_of([&] { root.set_info(); }), errors::path_not_found);
    // The number is free again, with nothing of the old site.
    Node again = bind_path(kService).create("IIsWebServer", "4");
    again.set_info();
    // The recreated site 4 reads an empty ServerComment, where the old site had "site 4".
    EXPECT_EQ(again.get("ServerComment").text(), "");
    // A relative name below a missing site fails with path_not_found; a class that does not match
    // the stored child gives wrong_class.
    EXPECT_EQ(error_of([&] { bind_path(kService).remove("IIsWebServer", "4/ROOT"); }), errors::path_not_found);
    EXPECT_EQ(error_of([&] { bind_path(kService).remove("IIsWebVirtualDir", "4"); }), errors::wrong_class);
}

TEST_F(Metabase, ChildrenComeInCreationOrder) {
    Node pools = bind_path("IIS://127.0.0.1/W3SVC/AppPools");
    for (const char* name : {"zeta", "alpha", "mid"}) pools.create("IIsApplicationPool", name).set_info();
    Node unsaved = pools.create("IIsApplicationPool", "pending");
    std::vector<std::string> names;
    for (Node& child : pools.children()) names.push_back(child.name());
    // The seeded DefaultAppPool comes first, then the pools in the order they were saved, not by
    // name; the unsaved "pending" is left out.
    EXPECT_EQ(names, (std::vector<std::string>{"DefaultAppPool", "zeta", "alpha", "mid"}));
}

// A new site and its ROOT read the service's ScriptMaps through inheritance. KeyType reads the
// class name. A property with no value and no default anywhere up the path gives
// property_not_found.
TEST_F(Metabase, NewNodesReadWhatIisGivesThemAndInheritWhereIisDoes) {
    Node site = make_site("5");
    Node root = site.get_object("IIsWebVirtualDir", "ROOT");
    const List service_maps = bind_path(kService).get("ScriptMaps").list();
    ASSERT_FALSE(service_maps.empty());
    EXPECT_EQ(site.get("ScriptMaps").list(), service_maps);
    EXPECT_EQ(root.get("ScriptMaps").list(), service_maps);
    EXPECT_EQ(root.get("AppPoolId").text(), "DefaultAppPool");
    EXPECT_EQ(site.get("KeyType").text(), "IIsWebServer");
    EXPECT_TRUE(root.get("IPSecurity").ip_security().grant_by_default);
    EXPECT_TRUE(root.get_ex("MimeMap").mime_map().empty());
    EXPECT_EQ(error_of([&] { site.get("AnonymousUserName"); }), errors::property_not_found);
    EXPECT_EQ(error_of([&] { site.get("Path"); }), errors::property_not_found);

    // A value put on the site is what its folders read; their own put wins.
    site.put("ScriptMaps", List{".x,a.dll,1"});
    site.put("AnonymousUserName", "acct");
    site.set_info();
    EXPECT_EQ(root.get("ScriptMaps").list(), List{".x,a.dll,1"});
    EXPECT_EQ(root.get("AnonymousUserName").text(), "acct");
    root.put("ScriptMaps", List{".y,b.dll,1"});
    root.set_info();
    EXPECT_EQ(bind_path("IIS://127.0.0.1/W3SVC/5/ROOT").get("ScriptMaps").list(), List{".y,b.dll,1"});
    // Properties of their own node only are not inherited.
    site.put("ServerBindings", List{":80:a"});
    site.set_info();
    // ServerBindings is not inherited: ROOT still reads an empty list after the site stores one.
    EXPECT_EQ(root.get("ServerBindings").list(), List{});
    // Clearing goes back to the inherited value.
    root.put_ex(kClear, "ScriptMaps", Value());
    root.set_info();
    EXPECT_EQ(root.get("ScriptMaps").list(), List{".x,a.dll,1"});

    Node pool = bind_path("IIS://127.0.0.1/W3SVC/AppPools").create("IIsApplicationPool", "p");
    pool.set_info();
    // A new application pool reads these defaults without any put.
    EXPECT_EQ(pool.get("AppPoolIdentityType").number(), 2);
    EXPECT_EQ(pool.get("AppPoolState").number(), 2);
    EXPECT_EQ(pool.get("WAMUserName").text(), "");
    EXPECT_EQ(pool.get("PeriodicRestartSchedule").list(), List{});
}

// Each put is converted to the type of its property at put time. "25" becomes 25. "4294967295"
// does not fit int32 and reads as -1. A single text becomes a one-item list, and an empty text an
// empty list. "false" and 1 become booleans, and 12 becomes "12". An unknown property keeps the
// value as given.
TEST_F(Metabase, ValuesTakeTheTypeOfTheirProperty) {
    Node site = make_site("6");
    const struct {
        const char* property;
        Value put;
        Value read;
    } cases[] = {
        {"MaxConnections", Value("25"), Value(int32_t{25})},
        {"MaxBandwidth", Value("4294967295"), Value(int32_t{-1})},
        {"ServerBindings", Value(":80:one"), Value(List{":80:one"})},
        {"PeriodicRestartSchedule", Value(""), Value(List{})},
        {"EnableDefaultDoc", Value("false"), Value(false)},
        {"AccessScript", Value(int32_t{1}), Value(true)},
        {"ServerComment", Value(int32_t{12}), Value("12")},
        {"HttpErrors", Value(List{"404,0,FILE,a,b", ""}), Value(List{"404,0,FILE,a,b", ""})},
        {"SomethingElse", Value("kept as given"), Value("kept as given")},
    };
    for (const auto& c : cases) site.put(c.property, c.put);
    site.set_info();
    Node fresh = bind_path("IIS://127.0.0.1/W3SVC/6");
    for (const auto& c : cases) EXPECT_EQ(fresh.get(c.property), c.read) << c.property;
    // Text that is not a number is refused for number and boolean properties at put, before any
    // save.
    for (const char* property : {"MaxConnections", "EnableDefaultDoc"})
        EXPECT_EQ(error_of([&] { site.put(property, Value("not a number")); }), errors::cannot_convert) << property;
    // A whole IpSecurity value cannot become the list type of ScriptMaps.
    EXPECT_EQ(error_of([&] { site.put("ScriptMaps", Value(IpSecurity{})); }), errors::cannot_convert);
}

TEST_F(Metabase, IpSecurityAndMimeMapRoundTripWhole) {
    Node root = make_site("10").get_object("IIsWebVirtualDir", "ROOT");
    // The lists include an empty entry and entries with commas and a pipe, so the stored form must
    // keep them apart exactly.
    IpSecurity sec{false, {"1.1.1.1"}, {"10.0.0.1", "", "a,b|c"}};
    root.put("IPSecurity", sec);
    // ".abc" and ".ABC" are kept as two entries, and an empty pair is kept too.
    const MimeMap map = {{".abc", "text/plain"}, {".ABC", "x/y,z"}, {"", ""}};
    root.put_ex(kUpdate, "MimeMap", map);
    root.set_info();
    Node fresh = bind_path("IIS://127.0.0.1/W3SVC/10/Root");
    EXPECT_EQ(fresh.get("IPSecurity").ip_security(), sec);
    EXPECT_EQ(fresh.get_ex("mimemap").mime_map(), map);
    // get_ex of the single-text Path gives a one-item list.
    EXPECT_EQ(fresh.get_ex("Path").list(), List{"D:\\www\\a\\web"});
    // An update with an empty map clears every entry.
    fresh.put_ex(kUpdate, "MimeMap", MimeMap{});
    fresh.set_info();
    EXPECT_TRUE(bind_path("IIS://127.0.0.1/W3SVC/10/ROOT").get_ex("MimeMap").mime_map().empty());
    // A put_ex control code of 3 gives not_supported.
    EXPECT_EQ(error_of([&] { fresh.put_ex(3, "MimeMap", map); }), errors::not_supported);
}

TEST_F(Metabase, AppCreateIsStagedAndRepeatableAlsoOnAnUnsavedNode) {
    Node site = make_site("11");
    Node root = site.get_object("IIsWebVirtualDir", "ROOT");
    Node sub = root.create("IIsWebVirtualDir", "shop");
    // app_create on an unsaved folder is staged like a put and may be repeated; with true,
    // AppIsolated reads 0 after the save.
    sub.app_create(true);
    sub.app_create(true);
    sub.put("AppFriendlyName", "shop");
    sub.set_info();
    Node fresh = bind_path("IIS://127.0.0.1/W3SVC/11/ROOT/shop");
    // AppRoot is built from the node's path below the service, under "/LM/W3SVC".
    EXPECT_EQ(fresh.get("AppRoot").text(), "/LM/W3SVC/11/ROOT/shop");
    EXPECT_EQ(fresh.get("AppIsolated").number(), 0);
    // A site is not a folder that app_create accepts.
    EXPECT_EQ(error_of([&] { site.app_create(true); }), errors::not_supported);
}

TEST_F(Metabase, StartStopAndRecycle) {
    Node site = make_site("12");
    site.stop();
    // ServerState reads 4 after stop and 2 after start, read through fresh binds so that the
    // stored value is checked.
    EXPECT_EQ(bind_path("IIS://127.0.0.1/W3SVC/12").get("ServerState").number(), 4);
    site.start();
    EXPECT_EQ(bind_path("IIS://127.0.0.1/W3SVC/12").get("ServerState").number(), 2);

    Node pool = bind_path("IIS://127.0.0.1/W3SVC/AppPools/DefaultAppPool");
    pool.recycle();
    pool.stop();
    EXPECT_EQ(bind_path("IIS://127.0.0.1/W3SVC/AppPools/DefaultAppPool").get("AppPoolState").number(), 4);
    // Recycling a stopped pool gives not_active; after start, recycle works again.
    EXPECT_EQ(error_of([&] { pool.recycle(); }), errors::not_active);
    pool.start();
    pool.recycle();

    EXPECT_EQ(error_of([&] { site.get_object("IIsWebVirtualDir", "ROOT").start(); }), errors::not_supported);
    EXPECT_EQ(error_of([&] { site.recycle(); }), errors::not_supported);
    Node unsaved = bind_path(kService).create("IIsWebServer", "13");
    // An unsaved site cannot be started: path_not_found.
    EXPECT_EQ(error_of([&] { unsaved.start(); }), errors::path_not_found);
}

// Each case first runs cleanly, then again under a rule for its operation and target, and must
// then fail with the rule's -42. Targets starting with "*" match the end of a path. The Create
// case works twice because its unsaved node is dropped after the first run, which frees the name.
// first_free_number counts as a Children operation.
TEST_F(Metabase, EveryCallCanBeMadeToFailByAFaultRule) {
    make_site("14");
    const struct {
        const char* operation;
        const char* target;
        std::function<void(Machine&)> call;
    } cases[] = {
        {"Bind", "*/W3SVC/14", [](Machine& m) { bind(m, "IIS://127.0.0.1/w3svc/14"); }},
        {"GetObject", "*/W3SVC/14", [](Machine& m) { bind(m, kService).get_object("IIsWebServer", "14"); }},
        {"Create", "*/W3SVC/15", [](Machine& m) { bind(m, kService).create("IIsWebServer", "15"); }},
        {"Children", "*/AppPools", [](Machine& m) { bind(m, "IIS://127.0.0.1/W3SVC/AppPools").children(); }},
        {"Children", "*/AppPools",
         [](Machine& m) { bind(m, "IIS://127.0.0.1/W3SVC/AppPools").children_with({"AppPoolState"}); }},
        {"Children", "*/W3SVC", [](Machine& m) { bind(m, kService).first_free_number(1, 100); }},
        {"Get", "*/14", [](Machine& m) { bind(m, "IIS://127.0.0.1/W3SVC/14").get("ServerComment"); }},
        {"Put", "*/14", [](Machine& m) { bind(m, "IIS://127.0.0.1/W3SVC/14").put("ServerComment", "x"); }},
        {"GetEx", "*/ROOT", [](Machine& m) { bind(m, "IIS://127.0.0.1/W3SVC/14/ROOT").get_ex("MimeMap"); }},
        {"PutEx", "*/ROOT",
         [](Machine& m) { bind(m, "IIS://127.0.0.1/W3SVC/14/ROOT").put_ex(kUpdate, "MimeMap", MimeMap{}); }},
        {"SetInfo", "*/W3SVC/14/ROOT", [](Machine& m) { bind(m, "IIS://127.0.0.1/W3SVC/14/root").set_info(); }},
        {"AppCreate", "*", [](Machine& m) { bind(m, "IIS://127.0.0.1/W3SVC/14/ROOT").app_create(true); }},
        {"Start", "*/14", [](Machine& m) { bind(m, "IIS://127.0.0.1/W3SVC/14").start(); }},
        {"Stop", "*/14", [](Machine& m) { bind(m, "IIS://127.0.0.1/W3SVC/14").stop(); }},
        {"Recycle", "*/DefaultAppPool",
         [](Machine& m) { bind(m, "IIS://127.0.0.1/W3SVC/AppPools/DefaultAppPool").recycle(); }},
        {"Restart", "restart", [](Machine& m) { record_restart(m, "restart"); }},
        // Last: it takes the site away.
        {"Delete", "*/W3SVC/14", [](Machine& m) { bind(m, kService).remove("IIsWebServer", "14"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(error_of([&] { c.call(*machine); }), 0);
        machine::clear_fault_rules(machine->store());
        add_fault(c.operation, c.target);
        EXPECT_EQ(error_of([&] { c.call(*machine); }), -42);
        machine::clear_fault_rules(machine->store());
    }
    // The Delete case removed site 14, so it is made again for the checks below.
    make_site("14");
    // A rule names its node: the save of another node still works.
    add_fault("setinfo", "*/W3SVC/14");
    // The rule names site 14 itself; the save of ROOT below it is not hit.
    EXPECT_EQ(error_of([&] { bind_path("IIS://127.0.0.1/W3SVC/14/ROOT").set_info(); }), 0);
    // A failed first save leaves the node unstored.
    add_fault("SetInfo", "*/W3SVC/16");
    Node site = bind_path(kService).create("IIsWebServer", "16");
    EXPECT_EQ(error_of([&] { site.set_info(); }), -42);
    // After the failed first save, the node still does not bind.
    EXPECT_FALSE(binds("IIS://127.0.0.1/W3SVC/16"));
}

// Runs `step` in a child process with its own connection to the machine; the
// child's exit code is the error it met (0: none, 1: already exists, 2: other).
int in_other_process(const std::filesystem::path& root, const std::function<void(Machine&)>& step) {
    // The child gets its own Machine::open connection, so reservations are shared only through the
    // machine and not through memory of this process.
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 0;
        try {
            auto other = Machine::open(root);
            step(*other);
        } catch (const base::Error& e) {
            code = e.number() == errors::already_exists ? 1 : 2;
        }
        // _exit leaves the child without running the test framework's exit handlers; `other` is
        // already destroyed, because the try block has ended.
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // -1 when the child did not exit normally, for example when a signal ended it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Metabase, TwoProcessesCreatingTheSameSiteOneWins) {
    const auto root = machine->root();
    auto create_and_save = [](Machine& m) { bind(m, kService).create("IIsWebServer", "20").set_info(); };

    // This process creates first: the other's Create fails while the name is
    // reserved, and after the save as well.
    Node site = bind_path(kService).create("IIsWebServer", "20");
    // Exit code 1 means already_exists: the name reserved by this process blocks the other
    // process's create.
    EXPECT_EQ(in_other_process(root, create_and_save), 1);
    site.set_info();
    EXPECT_EQ(in_other_process(root, create_and_save), 1);

    // The other process wins: our Create fails.
    EXPECT_EQ(in_other_process(root, [](Machine& m) { bind(m, kService).create("IIsWebServer", "21").set_info(); }), 0);
    // The other process's saved site 21 makes a create here fail.
    EXPECT_EQ(error_of([&] { bind_path(kService).create("IIsWebServer", "21"); }), errors::already_exists);

    // A name reserved by a process that ended without saving is free again.
    const pid_t pid = fork();
    if (pid == 0) {
        auto other = Machine::open(root);
        // The Node is leaked and _exit skips every destructor, so the reservation is never
        // released by code. The test expects name 22 to be free anyway once that process has
        // ended.
        auto* leaked = new Node(bind(*other, kService).create("IIsWebServer", "22"));
        (void)leaked;
        _exit(0);
    }
    waitpid(pid, nullptr, 0);
    EXPECT_FALSE(binds("IIS://127.0.0.1/W3SVC/22"));
    Node taken = bind_path(kService).create("IIsWebServer", "22");
    taken.set_info();
    EXPECT_TRUE(binds("IIS://127.0.0.1/W3SVC/22"));
}

TEST_F(Metabase, TwoConnectionsOfOneProcessShareTheReservation) {
    auto other = Machine::open(machine->root());
    Node site = bind_path(kService).create("IIsWebServer", "30");
    EXPECT_EQ(error_of([&] { bind(*other, kService).create("IIsWebServer", "30"); }), errors::already_exists);
    site.set_info();
    // After the save, the second connection binds the site that the first connection created.
    EXPECT_EQ(bind(*other, "IIS://127.0.0.1/W3SVC/30").class_name(), "IIsWebServer");
}

TEST_F(Metabase, ASaveBelowAnUnsavedParentFails) {
    Node site = bind_path(kService).create("IIsWebServer", "31");
    Node root = site.create("IIsWebVirtualDir", "ROOT");
    root.put("Path", "D:\\www");
    // The save fails while site 31 is unstored. ROOT keeps its staged Path, and the retry after
    // the site's save stores it.
    EXPECT_EQ(error_of([&] { root.set_info(); }), errors::path_not_found);
    site.set_info();
    root.set_info();
    EXPECT_EQ(bind_path("IIS://127.0.0.1/W3SVC/31/ROOT").get("Path").text(), "D:\\www");
}

// Taken numbers are the stored children named by a number as it is written in
// decimal; the search reads them by number from the index.
TEST_F(Metabase, FirstFreeNumberPassesOnlyTheTakenNumbers) {
    // "007" is not written as plain decimal and "6x" is not a number, so neither counts as taken;
    // "4294967295" is taken.
    for (const char* name : {"1", "2", "3", "5", "007", "6x", "4294967295"}) make_site(name);
    Node reserved = bind_path(kService).create("IIsWebServer", "4");  // not saved: not taken
    bind_path("IIS://127.0.0.1/W3SVC/5").create("IIsWebVirtualDir", "6").set_info();  // below a site: not a child
    const struct {
        uint64_t from, largest;
        std::optional<uint64_t> free;
    } cases[] = {
        {1, 4294967295, 4}, {4, 4294967295, 4}, {5, 4294967295, 6}, {7, 4294967295, 7},
        {1, 3, std::nullopt}, {9, 8, std::nullopt}, {4294967295, 4294967295, std::nullopt},
    };
    Node service = bind_path(kService);
    for (const auto& c : cases) EXPECT_EQ(service.first_free_number(c.from, c.largest), c.free) << c.from << " " << c.largest;
    reserved.set_info();
    // With 4 saved, 1 to 5 are taken, and "6" below site 5 does not count, so 6 is free.
    EXPECT_EQ(service.first_free_number(1, 100), 6u);

    std::string plan;
    // Column 3 of SQLite's EXPLAIN QUERY PLAN rows is the detail text. The plan must use the
    // by-number index and must not sort in a temporary B-tree for the ORDER BY.
    auto q = machine->store().prepare("EXPLAIN QUERY PLAN SELECT 1 FROM metabase_nodes WHERE parent = 2 AND " +
                                      std::string(kNumberedChild) + " AND " + std::string(kChildNumber) +
                                      " >= 1 ORDER BY " + std::string(kChildNumber));
    while (q.step()) plan += q.text(3) + "\n";
    EXPECT_NE(plan.find("metabase_nodes_by_number"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
}

// Each change of the taken numbers leaves the search with what binding every
// number in turn finds, from any number on.
TEST_F(Metabase, FirstFreeNumberFollowsEveryChangeOfTheTakenNumbers) {
    Node service = bind_path(kService);
    std::optional<Node> reserved;
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"sites 1 to 8", [&] { for (int n = 1; n <= 8; ++n) make_site(std::to_string(n)); }},
        {"last of a run removed", [&] { service.remove("IIsWebServer", "8"); }},
        {"one inside a run removed", [&] { service.remove("IIsWebServer", "4"); }},
        {"first of a run removed", [&] { service.remove("IIsWebServer", "1"); }},
        {"gap of one filled", [&] { make_site("4"); }},
        {"number reserved", [&] { reserved = service.create("IIsWebServer", "1"); }},
        {"reservation released", [&] { reserved.reset(); }},
        {"reserved again and saved", [&] { service.create("IIsWebServer", "1").set_info(); }},
        {"runs joined from both sides", [&] { make_site("10"); make_site("12"); make_site("11"); make_site("9"); }},
        {"numbered children below a site", [&] {
            Node site = bind_path("IIS://127.0.0.1/W3SVC/6");
            for (const char* n : {"13", "14", "15"}) site.create("IIsWebVirtualDir", n).set_info();
        }},
        {"that site removed with them", [&] { service.remove("IIsWebServer", "6"); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        for (uint64_t from = 1; from <= 16; ++from) {
            // The expected answer comes from binding numbers upward from `from` until one fails,
            // so reserved but unsaved numbers count as free here too.
            uint64_t unbound = from;
            while (binds("IIS://127.0.0.1/W3SVC/" + std::to_string(unbound))) ++unbound;
            EXPECT_EQ(service.first_free_number(from, 4294967295), unbound) << what << ", from " << from;
        }
    }
    // At the end, 1 to 5, 7 and 9 to 12 are stored (6 and 8 removed, 4 and 1 stored again), so 9
    // to 12 are all taken and 13 is the first free number.
    EXPECT_EQ(service.first_free_number(9, 12), std::nullopt);
    EXPECT_EQ(service.first_free_number(9, 13), 13u);
    // After removing site 6 with its numbered children, no row of metabase_run_ends may point at a
    // node that no longer exists.
    auto left = machine->store().prepare(
        "SELECT COUNT(*) FROM metabase_run_ends WHERE parent NOT IN (SELECT id FROM metabase_nodes)");
    ASSERT_TRUE(left.step());
    EXPECT_EQ(left.integer(0), 0) << "run ends kept for removed nodes";
}

// A store made before the ends of runs were kept gets them from its nodes at the
// first open.
TEST_F(Metabase, AnOlderStoreFindsFreeNumbersAfterItsFirstOpen) {
    for (const char* name : {"1", "2", "3", "5", "6", "9"}) make_site(name);
    // Dropping the run-ends table and its triggers and setting the metabase layer's schema version
    // to 4 makes the store look like one made before run ends were kept.
    machine->store().exec(
        "DROP TRIGGER metabase_run_ends_insert; DROP TRIGGER metabase_run_ends_delete;"
        "DROP TRIGGER metabase_run_ends_update; DROP TABLE metabase_run_ends;"
        "UPDATE schema_versions SET version = 4 WHERE layer = 'metabase'");
    auto other = Machine::open(machine->root());
    Node service = bind(*other, kService);
    // With sites 1, 2, 3, 5, 6 and 9: from 1 the answer is 4, from 5 it is 7, and from 9 it is 10.
    for (const auto& [from, free] : std::map<uint64_t, uint64_t>{{1, 4}, {4, 4}, {5, 7}, {9, 10}, {10, 10}})
        EXPECT_EQ(service.first_free_number(from, 4294967295), free) << from;
    service.remove("IIsWebServer", "2");
    // Removing site 2 must move the answer to 2, so the triggers that keep run ends current are
    // back after the open.
    EXPECT_EQ(service.first_free_number(1, 4294967295), 2u);
}

// A listing's read of many children gives each child what its own get gives,
// value or error: own, inherited (from the parent or higher up) and default
// values, none, a stored value that cannot be read; a fault rule of Get on one
// child fails that child's reads only, as they are made.
TEST_F(Metabase, ChildrenWithReadsWhatGetReads) {
    Node pools = bind_path("IIS://127.0.0.1/W3SVC/AppPools");
    // MaxConnections stored on AppPools is inherited by every pool that has no value of its own.
    pools.put("MaxConnections", int32_t{77});
    pools.set_info();
    Node own = pools.create("IIsApplicationPool", "own");
    own.put("CPULimit", int32_t{30000});
    own.put("WAMUserName", "u");
    own.put("AppPoolId", "mine");
    own.put("MaxConnections", int32_t{5});
    own.put("AppPoolState", int32_t{4});
    own.set_info();
    Node damaged = pools.create("IIsApplicationPool", "damaged");
    damaged.put("AppPoolState", int32_t{4});
    damaged.set_info();
    // The stored AppPoolState of "damaged" is overwritten with text that cannot be read as its
    // number type, so reading it gives an error.
    machine->store()
        .prepare("UPDATE metabase_properties SET value = 'x' WHERE name = 'AppPoolState'"
                 " AND node = (SELECT id FROM metabase_nodes WHERE name = 'damaged')")
        .run();
    Node unsaved = pools.create("IIsApplicationPool", "unsaved");  // not listed until saved

    // "wamusername" checks that names given to children_with match in any case; "Path" has no
    // value or default here and gives property_not_found.
    const std::vector<std::string_view> names = {"CPULimit", "wamusername", "AppPoolId", "MaxConnections",
                                                 "AppPoolState", "KeyType", "Path"};
    auto outcome = [](const std::function<Value()>& read) {
        try {
            return read().text();
        } catch (const base::Error& e) {
            return "error " + std::to_string(e.number());
        }
    };
    const auto children = pools.children_with(names);
    std::map<std::string, std::vector<std::string>> seen;
    for (const ChildRead& child : children) {
        // A copy of the listed handle reads each property through the single-node get, which is
        // the result the listing must equal.
        Node alone = child.node;
        for (size_t i = 0; i < names.size(); ++i) {
            seen[child.node.name()].push_back(outcome([&] { return child.get(i); }));
            EXPECT_EQ(seen[child.node.name()].back(), outcome([&] { return alone.get(names[i]); }))
                << child.node.path() << " " << names[i];
        }
    }
    const std::string missing = "error " + std::to_string(errors::property_not_found);
    using Texts = std::vector<std::string>;
    EXPECT_EQ(seen, (std::map<std::string, Texts>{
                        {"DefaultAppPool", {"0", "", "DefaultAppPool", "77", "2", "IIsApplicationPool", missing}},
                        {"own", {"30000", "u", "mine", "5", "4", "IIsApplicationPool", missing}},
                        {"damaged", {"0", "", "DefaultAppPool", "77", seen["damaged"][4], "IIsApplicationPool", missing}},
                    }));
    EXPECT_TRUE(seen["damaged"][4].starts_with("error ")) << seen["damaged"][4];

    // The rule is added after the listing was built. Only own's reads fail, so the fault rule is
    // checked when a value is read, not when the listing is made.
    add_fault("Get", "IIS://127.0.0.1/W3SVC/AppPools/own");
    for (const ChildRead& child : children)
        EXPECT_EQ(outcome([&] { return child.get(0); }), child.node.name() == "own" ? "error -42" : "0")
            << child.node.path();
}

}  // namespace
}  // namespace vestra::platform::metabase
