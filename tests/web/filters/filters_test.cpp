// ISAPI filters of the web service and of single sites.
#include <fstream>

#include "platform/machine/fault_rules.h"
#include "platform/metabase/metabase.h"
#include "platform/security/file_security.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {

namespace metabase = platform::metabase;
using base::Variant;

class Filters : public TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        add_site("4", "D:\\www\\four\\web");
        std::filesystem::create_directories(win("D:\\www\\four\\web"));
    }
    metabase::Node node(const std::string& path) { return metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/" + path); }
    bool exists(const std::string& path) {
        try {
            node(path);
            return true;
        } catch (const base::Error&) {
            return false;
        }
    }
    std::string order(const std::string& filters = "4/Filters") { return node(filters).get("FilterLoadOrder").text(); }
    void set_order(const std::string& text) {
        auto filters = node("4/Filters");
        filters.put("FilterLoadOrder", text);
        filters.set_info();
    }
    std::string add(const char* name, const char* path = "C:\\isapi\\f.dll") {
        return text_of(call("isapiadd", {Variant("4"), Variant(name), Variant(path)}));
    }
    std::string del(const char* name) { return text_of(call("isapidel", {Variant("4"), Variant(name)})); }
    void add_fault(const char* operation, const std::string& target) {
        platform::machine::add_fault_rule(machine->store(), {0, "metabase", operation, target, -7, "injected"});
    }
};

TEST_F(Filters, SiteFiltersNodeIsMadeOnce) {
    EXPECT_EQ(text_of(call("createiisisapi", {Variant("4")})), "1");
    EXPECT_EQ(node("4/Filters").class_name(), "IIsFilters");
    EXPECT_EQ(order(), "");
    set_order(",a");
    EXPECT_EQ(text_of(call("createiisisapi", {Variant(int32_t{4})})), "1");
    EXPECT_EQ(order(), ",a");
    for (const Variant& ifid : {Variant("9"), Variant(""), Variant("4/ROOT")}) {
        EXPECT_EQ(text_of(call("createiisisapi", {ifid})), "1");
    }
    EXPECT_FALSE(exists("9"));
    EXPECT_FALSE(exists("4/ROOT/Filters"));
}

TEST_F(Filters, SiteWithoutFiltersNodeGivesItsCode) {
    EXPECT_EQ(add("a"), "-701100");
    EXPECT_EQ(del("a"), "-701100");
    EXPECT_EQ(text_of(call("isapiadd", {Variant("5"), Variant("a"), Variant("x.dll")})), "-701100");
    EXPECT_FALSE(exists("4/Filters"));
}

TEST_F(Filters, AddAppendsToTheListAndMakesTheFilterNode) {
    ASSERT_EQ(text_of(call("createiisisapi", {Variant("4")})), "1");
    EXPECT_EQ(add("first", "C:\\isapi\\first.dll"), "1");
    EXPECT_EQ(order(), ",first");
    auto first = node("4/Filters/first");
    EXPECT_EQ(first.class_name(), "IIsFilter");
    EXPECT_EQ(first.get("FilterPath").text(), "C:\\isapi\\first.dll");
    EXPECT_EQ(first.get("FilterDescription").text(), "first");

    // A bare file name lies in the site root.
    EXPECT_EQ(add("second", "rewrite.dll"), "1");
    EXPECT_EQ(order(), ",first,second");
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
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        const auto rights = platform::security::get_file_security(*machine, c.rights_of);
        EXPECT_EQ(add(c.name, c.path), "1");
        EXPECT_EQ(platform::security::get_file_security(*machine, c.rights_of), rights);
    }
    EXPECT_EQ(order(), ",f,g,h,i,j");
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
    for (const char* name : {"A", "c", " a", "a,b"}) {
        EXPECT_EQ(del(name), "-233235");
        EXPECT_EQ(order(), ",a,b");
    }
    set_order("");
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
    add_fault("Get", "IIS://127.0.0.1/W3SVC/4/Filters");
    EXPECT_EQ(add("b"), "-211235");
    EXPECT_EQ(del("a"), "-233235");
    platform::machine::clear_fault_rules(machine->store());
    EXPECT_EQ(order(), ",a");
    EXPECT_FALSE(exists("4/Filters/b"));
}

TEST_F(Filters, FailuresAfterTheListTestAreNotReported) {
    ASSERT_EQ(text_of(call("createiisisapi", {Variant("4")})), "1");
    add_fault("Create", "IIS://127.0.0.1/W3SVC/4/Filters/n");
    EXPECT_EQ(add("n"), "1");
    EXPECT_EQ(order(), ",n");
    EXPECT_FALSE(exists("4/Filters/n"));
    add_fault("Delete", "IIS://127.0.0.1/W3SVC/4/Filters/n");
    EXPECT_EQ(del("n"), "1");
    EXPECT_EQ(order(), "");
}

TEST_F(Filters, ServiceWideFilter) {
    const std::string before = order("Filters");
    EXPECT_EQ(text_of(call("siteisapiadd", {Variant("domain"), Variant("C:\\vestra\\isapi\\domain.dll")})), "1");
    EXPECT_EQ(order("Filters"), before + ",domain");
    auto filter = node("Filters/domain");
    EXPECT_EQ(filter.get("FilterPath").text(), "C:\\vestra\\isapi\\domain.dll");
    EXPECT_EQ(filter.get("FilterDescription").text(), "domain");

    EXPECT_EQ(text_of(call("siteisapiadd", {Variant("domain"), Variant("C:\\other.dll")})), "-211235");
    EXPECT_EQ(order("Filters"), before + ",domain");
    add_fault("Get", "IIS://127.0.0.1/W3SVC/Filters");
    EXPECT_EQ(text_of(call("siteisapiadd", {Variant("other"), Variant("C:\\other.dll")})), "-211235");
    platform::machine::clear_fault_rules(machine->store());
    EXPECT_EQ(order("Filters"), before + ",domain");
}

}  // namespace
}  // namespace vestra::testing
