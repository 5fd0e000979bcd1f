// ISAPI filters of the web service and of single sites.
#include <algorithm>
#include <fstream>

#include "platform/machine/fault_rules.h"
#include "platform/metabase/metabase.h"
#include "platform/security/file_security.h"
#include "support/temp_machine.h"
#include "web/filters/load_order.h"

namespace vestra::testing {
namespace {

namespace metabase = platform::metabase;
using base::Variant;
using web::filters::load_order_pieces;

// Each test starts with site 4 rooted at D:\www\four\web, with that folder made on disk, but no
// site Filters node exists until createiisisapi is called.
class Filters : public TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        add_site("4", "D:\\www\\four\\web");
        std::filesystem::create_directories(win("D:\\www\\four\\web"));
    }
    metabase::Node node(const std::string& path) { return metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/" + path); }
    // A missing node is detected by bind throwing base::Error.
    bool exists(const std::string& path) {
        try {
            node(path);
            return true;
        } catch (const base::Error&) {
            return false;
        }
    }
    // Reads FilterLoadOrder of site 4's filters by default. Passing "Filters" reads the
    // service-wide list instead.
    std::string order(const std::string& filters = "4/Filters") { return node(filters).get("FilterLoadOrder").text(); }
    void set_order(const std::string& text) {
        auto filters = node("4/Filters");
        // The value is only saved once set_info runs.
        filters.put("FilterLoadOrder", text);
        filters.set_info();
    }
    std::string add(const char* name, const char* path = "C:\\isapi\\f.dll") {
        return text_of(call("isapiadd", {Variant("4"), Variant(name), Variant(path)}));
    }
    std::string del(const char* name) { return text_of(call("isapidel", {Variant("4"), Variant(name)})); }
    void add_fault(const char* operation, const std::string& target) {
        // Every injected failure is in the metabase layer, with code -7, for one operation on one
        // exact path.
        platform::machine::add_fault_rule(machine->store(), {0, "metabase", operation, target, -7, "injected"});
    }
};

TEST_F(Filters, SiteFiltersNodeIsMadeOnce) {
    // The Filters node is made with class IIsFilters and an empty load order.
    EXPECT_EQ(text_of(call("createiisisapi", {Variant("4")})), "1");
    EXPECT_EQ(node("4/Filters").class_name(), "IIsFilters");
    EXPECT_EQ(order(), "");
    set_order(",a");
    // A second call, even with a numeric site id, leaves the existing node and its order ",a"
    // untouched.
    EXPECT_EQ(text_of(call("createiisisapi", {Variant(int32_t{4})})), "1");
    EXPECT_EQ(order(), ",a");
    // A missing site, an empty id and a path id all still return "1" but create nothing.
    for (const Variant& ifid : {Variant("9"), Variant(""), Variant("4/ROOT")}) {
        EXPECT_EQ(text_of(call("createiisisapi", {ifid})), "1");
    }
    EXPECT_FALSE(exists("9"));
    EXPECT_FALSE(exists("4/ROOT/Filters"));
}

TEST_F(Filters, SiteWithoutFiltersNodeGivesItsCode) {
    // Before createiisisapi, or for a missing site, both add and remove return -701100 and make no
    // node.
    EXPECT_EQ(add("a"), "-701100");
    EXPECT_EQ(del("a"), "-701100");
    EXPECT_EQ(text_of(call("isapiadd", {Variant("5"), Variant("a"), Variant("x.dll")})), "-701100");
    EXPECT_FALSE(exists("4/Filters"));
}

TEST_F(Filters, AddAppendsToTheListAndMakesTheFilterNode) {
    ASSERT_EQ(text_of(call("createiisisapi", {Variant("4")})), "1");
    EXPECT_EQ(add("first", "C:\\isapi\\first.dll"), "1");
    // Each name is appended with a leading comma, so the first add turns "" into ",first".
    EXPECT_EQ(order(), ",first");
    auto first = node("4/Filters/first");
    EXPECT_EQ(first.class_name(), "IIsFilter");
    EXPECT_EQ(first.get("FilterPath").text(), "C:\\isapi\\first.dll");
    EXPECT_EQ(first.get("FilterDescription").text(), "first");

    // A bare file name lies in the site root.
    EXPECT_EQ(add("second", "rewrite.dll"), "1");
    EXPECT_EQ(order(), ",first,second");
    // A bare file name is joined to the site root.
    EXPECT_EQ(node("4/Filters/second").get("FilterPath").text(), "D:\\www\\four\\web\\rewrite.dll");

    // Listed already: nothing changes; another case is another name.
    EXPECT_EQ(add("first", "C:\\other.dll"), "-211235");
    EXPECT_EQ(order(), ",first,second");
    EXPECT_EQ(node("4/Filters/first").get("FilterPath").text(), "C:\\isapi\\first.dll");
    EXPECT_EQ(add("First"), "1");
    EXPECT_EQ(order(), ",first,second,First");
}

TEST_F(Filters, EveryoneMayReadTheFiltersFile) {
    ASSERT_EQ(text_of(call("createiisisapi", {Variant("4")})), "1");
    std::ofstream(win("D:\\www\\four\\web\\f.dll")) << "MZ";
    const auto before = platform::security::get_file_security(*machine, "D:\\www\\four\\web\\f.dll");
    EXPECT_EQ(add("f", "f.dll"), "1");
    const auto after = platform::security::get_file_security(*machine, "D:\\www\\four\\web\\f.dll");
    // One entry is appended after the file's existing ones: an allow for S-1-1-0 with mask
    // 0x120089.
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back().sid, "S-1-1-0");
    EXPECT_EQ(after.back().mask, 0x120089);
    EXPECT_EQ(after.back().type, platform::security::ace_type::allow);

    // Only a regular file gets the entry: a folder, a drive root or a path that is
    // not there gets none, and the filter is added all the same.
    const struct {
        const char* name;
        const char* path;
        const char* rights_of;  // where an entry must not appear
    } refused[] = {
        {"g", "missing.dll", "D:\\www\\four\\web"},
        {"h", "D:\\www\\four\\web", "D:\\www\\four\\web"},
        {"i", "D:\\www", "D:\\www"},
        {"j", "D:\\", "D:\\"},
    };
    // None of these paths changes the rights of the folder checked, yet each filter is still
    // listed, in the order added.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        const auto rights = platform::security::get_file_security(*machine, c.rights_of);
        EXPECT_EQ(add(c.name, c.path), "1");
        EXPECT_EQ(platform::security::get_file_security(*machine, c.rights_of), rights);
    }
    EXPECT_EQ(order(), ",f,g,h,i,j");
}

// A filter of this site never opens a file elsewhere to everyone: only a file in
// the site's own root or in the component folder gets the entry, whatever the
// path's spelling, and never through a link. The filter is added either way.
TEST_F(Filters, EveryoneMayReadOnlyFilesOfTheSiteOrTheComponent) {
    // The component folder is moved to C:\vestra and the host is rebuilt so that it takes effect.
    // A second site, 1, is then given its own file.
    component = win("C:\\vestra");
    std::filesystem::create_directories(component / "isapi");
    host = make_host();
    add_site("1", "D:\\www\\alice\\web");
    std::filesystem::create_directories(win("D:\\www\\alice\\web"));
    std::ofstream(win("D:\\www\\alice\\web\\web.config")) << "<secret/>";
    std::ofstream(win("C:\\vestra\\isapi\\f.dll")) << "MZ";
    // link.dll in site 4's root is a symbolic link to site 1's file.
    std::filesystem::create_symlink(win("D:\\www\\alice\\web\\web.config"), win("D:\\www\\four\\web\\link.dll"));
    ASSERT_EQ(text_of(call("createiisisapi", {Variant("4")})), "1");

    const struct {
        const char* name;
        const char* path;
        const char* file;  // whose rights are looked at
        bool granted;
    } cases[] = {
        {"other", "D:\\www\\alice\\web\\web.config", "D:\\www\\alice\\web\\web.config", false},
        {"climb", "D:\\www\\four\\web\\..\\..\\alice\\web\\web.config", "D:\\www\\alice\\web\\web.config", false},
        {"bare", "../../alice/web/web.config", "D:\\www\\alice\\web\\web.config", false},
        {"link", "link.dll", "D:\\www\\alice\\web\\web.config", false},
        {"component", "c:\\VESTRA\\isapi\\f.dll", "C:\\vestra\\isapi\\f.dll", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = platform::security::get_file_security(*machine, c.file);
        EXPECT_EQ(add(c.name, c.path), "1");
        const auto after = platform::security::get_file_security(*machine, c.file);
        ASSERT_EQ(after.size(), before.size() + (c.granted ? 1 : 0));
        // With a grant, the new entry is the last one and names S-1-1-0. Without one, the rights
        // are unchanged.
        EXPECT_TRUE(c.granted ? after.back().sid == "S-1-1-0" : after == before);
        // Bare names, including the climbing one, are joined to the site root as given. Absolute
        // paths, the climbing one too, are stored unchanged, and only the file rights are refused.
        EXPECT_EQ(node(std::string("4/Filters/") + c.name).get("FilterPath").text(),
                  std::string(c.name) == "link" || std::string(c.name) == "bare"
                      ? std::string("D:\\www\\four\\web\\") + c.path
                      : std::string(c.path));
    }
}

// A name the list cannot hold would leave FilterLoadOrder naming a filter that
// no node holds, which then could never be removed: refused, nothing changed.
TEST_F(Filters, NamesTheListCannotHoldAreRefused) {
    ASSERT_EQ(text_of(call("createiisisapi", {Variant("4")})), "1");
    const std::string service = order("Filters");
    // Refused names include separators, commas, CR, LF, tab, DEL, the UTF-8 form of U+0085, empty
    // text and the dot names. Both isapiadd and siteisapiadd return -211235 for each of them.
    for (const char* bad : {"a,b", "a/b", "a\\b", "a\rb", "a\nb", "a\r\n", "a\tb", "a\x7f", "a\xc2\x85", "", ".", ".."}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(bad)));
        EXPECT_EQ(add(bad), "-211235");
        EXPECT_EQ(text_of(call("siteisapiadd", {Variant(bad), Variant("C:\\isapi\\f.dll")})), "-211235");
    }
    // Neither list changes and no filter node is made for any refused name.
    EXPECT_EQ(order(), "");
    EXPECT_EQ(order("Filters"), service);
    EXPECT_TRUE(node("4/Filters").children().empty());
    // Other names stand as given.
    for (const char* good : {"a b", "a.b", "中文", "a-b_c"}) EXPECT_EQ(add(good), "1") << good;
    EXPECT_EQ(order(), ",a b,a.b,中文,a-b_c");
}

// Each call reads the list, appends and writes it back: without one hold over
// the steps, one process's write drops the names another added in between.
TEST_F(Filters, ProcessesAddingAtOnceLoseNoFilter) {
    ASSERT_EQ(text_of(call("createiisisapi", {Variant("4")})), "1");
    const std::string service = order("Filters");
    // Two child processes each add ten site filters and ten service filters, so every name must
    // appear exactly once afterwards.
    constexpr int per_child = 10;
    const auto name = [](const char* kind, int child, int i) {
        return kind + std::to_string(child) + "_" + std::to_string(i);
    };
    // A child stops and returns false at its first call that does not give "1".
    ASSERT_TRUE(run_children(2, [&](host::HostObject& child_host, int child) {
        for (int i = 0; i < per_child; ++i) {
            std::vector<Variant> site{Variant("4"), Variant(name("p", child, i)), Variant("C:\\isapi\\p.dll")};
            std::vector<Variant> whole{Variant(name("s", child, i)), Variant("C:\\isapi\\s.dll")};
            if (text_of(child_host.invoke("isapiadd", site)) != "1") return false;
            if (text_of(child_host.invoke("siteisapiadd", whole)) != "1") return false;
        }
        return true;
    }));
    const auto site_names = load_order_pieces(order());
    const auto service_names = load_order_pieces(order("Filters"));
    for (int child = 0; child < 2; ++child)
        for (int i = 0; i < per_child; ++i) {
            const std::string p = name("p", child, i), s = name("s", child, i);
            EXPECT_EQ(std::count(site_names.begin(), site_names.end(), p), 1) << p;
            EXPECT_EQ(std::count(service_names.begin(), service_names.end(), s), 1) << s;
            EXPECT_EQ(node("4/Filters/" + p).get("FilterPath").text(), "C:\\isapi\\p.dll");
            EXPECT_TRUE(exists("Filters/" + s)) << s;
        }
    // The site list holds the leading empty piece plus 2 × 10 names, which is 21.
    EXPECT_EQ(site_names.size(), 1u + 2 * per_child);  // the empty piece before the first name
    // The service list still starts with its previous content, so names are only appended.
    EXPECT_EQ(order("Filters").rfind(service, 0), 0u);
}

TEST_F(Filters, RemovalKeepsTheOtherNamesInOrder) {
    ASSERT_EQ(text_of(call("createiisisapi", {Variant("4")})), "1");
    const struct {
        const char* before;
        const char* name;
        const char* after;
    } cases[] = {
        {",a,b,c", "a", ",b,c"},  // the empty piece before the first name stays
        {",a,b,c", "b", ",a,c"}, {",a,b,c", "c", ",a,b"}, {",a", "a", ""},
        {"a,b,a", "a", "b"},       {"a,,b", "b", "a,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " - " + c.name);
        set_order(c.before);
        EXPECT_EQ(del(c.name), "1");
        EXPECT_EQ(order(), c.after);
    }
    set_order(",a,b");
    // Only an exact piece is removed: a different case, a leading space or a text with a comma
    // each give -233235 and leave the list as it was.
    for (const char* name : {"A", "c", " a", "a,b"}) {
        EXPECT_EQ(del(name), "-233235");
        EXPECT_EQ(order(), ",a,b");
    }
    set_order("");
    // An empty list has nothing to remove, so it gives the same -233235.
    EXPECT_EQ(del("a"), "-233235");
}

TEST_F(Filters, RemovalDeletesTheFilterNode) {
    ASSERT_EQ(text_of(call("createiisisapi", {Variant("4")})), "1");
    ASSERT_EQ(add("x"), "1");
    ASSERT_EQ(add("y"), "1");
    EXPECT_EQ(del("x"), "1");
    EXPECT_FALSE(exists("4/Filters/x"));
    EXPECT_TRUE(exists("4/Filters/y"));
    // Listed without a node: the list is still cleaned.
    set_order(",y,z");
    EXPECT_EQ(del("z"), "1");
    EXPECT_EQ(order(), ",y");
}

TEST_F(Filters, ListThatCannotBeReadGivesTheListCodes) {
    ASSERT_EQ(text_of(call("createiisisapi", {Variant("4")})), "1");
    ASSERT_EQ(add("a"), "1");
    // With the list unreadable, add gives -211235 and remove gives -233235, and neither changes
    // anything.
    add_fault("Get", "IIS://127.0.0.1/W3SVC/4/Filters");
    EXPECT_EQ(add("b"), "-211235");
    EXPECT_EQ(del("a"), "-233235");
    platform::machine::clear_fault_rules(machine->store());
    EXPECT_EQ(order(), ",a");
    EXPECT_FALSE(exists("4/Filters/b"));
}

TEST_F(Filters, FailuresAfterTheListTestAreNotReported) {
    ASSERT_EQ(text_of(call("createiisisapi", {Variant("4")})), "1");
    // The node creation fails, yet add returns "1" and lists n with no node behind it.
    add_fault("Create", "IIS://127.0.0.1/W3SVC/4/Filters/n");
    EXPECT_EQ(add("n"), "1");
    EXPECT_EQ(order(), ",n");
    EXPECT_FALSE(exists("4/Filters/n"));
    // The node deletion fails, yet remove returns "1" and empties the list.
    add_fault("Delete", "IIS://127.0.0.1/W3SVC/4/Filters/n");
    EXPECT_EQ(del("n"), "1");
    EXPECT_EQ(order(), "");
}

TEST_F(Filters, ServiceWideFilter) {
    const std::string before = order("Filters");
    // The service-wide list gets ",domain" appended, and a node under W3SVC/Filters holds the path
    // and description.
    EXPECT_EQ(text_of(call("siteisapiadd", {Variant("domain"), Variant("C:\\vestra\\isapi\\domain.dll")})), "1");
    EXPECT_EQ(order("Filters"), before + ",domain");
    auto filter = node("Filters/domain");
    EXPECT_EQ(filter.get("FilterPath").text(), "C:\\vestra\\isapi\\domain.dll");
    EXPECT_EQ(filter.get("FilterDescription").text(), "domain");

    // A duplicate name and an unreadable service list both give -211235 and leave the list
    // unchanged.
    EXPECT_EQ(text_of(call("siteisapiadd", {Variant("domain"), Variant("C:\\other.dll")})), "-211235");
    EXPECT_EQ(order("Filters"), before + ",domain");
    add_fault("Get", "IIS://127.0.0.1/W3SVC/Filters");
    EXPECT_EQ(text_of(call("siteisapiadd", {Variant("other"), Variant("C:\\other.dll")})), "-211235");
    platform::machine::clear_fault_rules(machine->store());
    EXPECT_EQ(order("Filters"), before + ",domain");
}

}  // namespace
}  // namespace vestra::testing
