// netstate and setaegis: the script maps of a site or folder.
#include "platform/machine/fault_rules.h"
#include "platform/metabase/metabase.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {

namespace metabase = platform::metabase;
using base::Variant;
using metabase::List;

// The framework part that netstate writes into each rewritten entry: the v4 DLL path with its
// trailing comma, so an expected entry reads ".aspx," + kV4 + "1,GET,HEAD,POST,DEBUG".
const std::string kV4 = "C:\\WINDOWS\\Microsoft.NET\\Framework\\v4.0.30319\\aspnet_isapi.dll,";

// The extensions netstate points at a framework, with their flags.
const std::pair<const char*, int> kAspNet[] = {
    {".asax", 5}, {".ascx", 5},    {".ashx", 1},    {".asmx", 1},   {".aspx", 1}, {".axd", 1},
    {".config", 5}, {".cs", 5},    {".csproj", 5},  {".licx", 5},   {".vsdisco", 1}, {".rem", 1},
    {".soap", 1}, {".vb", 5},      {".vbproj", 5},  {".webinfo", 5}, {".resx", 5},  {".resources", 5},
};

// Every test starts from site "7", whose root is C:\www\a\web. The helpers bind nodes under the
// local web service and call the two operations with that site id.
class ScriptMaps : public TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        add_site("7", "C:\\www\\a\\web");
    }
    // The path is relative to W3SVC. "7" is the site node, "7/ROOT" its root and "7/ROOT/sub" a
    // folder below it.
    metabase::Node node(const std::string& path) { return metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/" + path); }
    // Reads through get, so a node with no ScriptMaps of its own yields the list it inherits, as
    // the service-wide test relies on.
    List maps(const std::string& path) { return node(path).get("ScriptMaps").list(); }
    void set_maps(const std::string& path, const List& list) {
        auto n = node(path);
        // put is followed by set_info so the list is stored before the operation under test reads
        // it.
        n.put("ScriptMaps", list);
        n.set_info();
    }
    // An empty dirname targets the site, and an empty pool leaves AppPoolId alone. The result is
    // the operation's text: "1" on success, otherwise a negative code.
    std::string netstate(const char* dirname, const char* netver, const char* pool = "") {
        return text_of(call("netstate", {Variant("7"), Variant(dirname), Variant(netver), Variant(pool)}));
    }
    std::string setaegis(const char* dirname, const char* text) {
        return text_of(call("setaegis", {Variant("7"), Variant(dirname), Variant(text)}));
    }
    // The rule makes the metabase layer fail the named operation on every target matching the
    // pattern until clear_fault_rules is called.
    void add_fault(const char* operation, const std::string& target) {
        platform::machine::add_fault_rule(machine->store(), {0, "metabase", operation, target, -7, "injected"});
    }
};

// Only entries whose extension equals a row of kAspNet exactly are rewritten. ".ASPX" differs in
// case, and ".php" and the bare ".asp" are not in the table, so all three stay as they were.
// ".vb,x" has too few fields but is rewritten with .vb's flags 5. Order is kept.
TEST_F(ScriptMaps, NetstateRewritesOnlyTheListedExtensionsExactly) {
    const List before = {".php,C:\\php\\php.dll,5,GET,POST", ".aspx,C:\\old\\aspnet_isapi.dll,5,GET",
                         ".ASPX,C:\\old\\aspnet_isapi.dll,5,GET", ".asp", ".vb,x"};
    set_maps("7", before);
    EXPECT_EQ(netstate("", "v4.0.30319"), "1");
    EXPECT_EQ(maps("7"), (List{before[0], ".aspx," + kV4 + "1,GET,HEAD,POST,DEBUG", before[2], before[3],
                               ".vb," + kV4 + "5,GET,HEAD,POST,DEBUG"}));
}

// Site 7 has no ScriptMaps of its own, so the service list is what the new folder "sub" starts
// from, and the whole copy is written there.
TEST_F(ScriptMaps, NetstateOnTheServiceWideListOfANewMachine) {
    const List service = metabase::bind(*machine, "IIS://127.0.0.1/W3SVC").get("ScriptMaps").list();
    EXPECT_EQ(netstate("sub", "v4.0.30319"), "1");
    const List folder = maps("7/ROOT/sub");
    ASSERT_EQ(folder.size(), service.size());
    size_t rewritten = 0;
    for (size_t i = 0; i < folder.size(); ++i) {
        // The extension is the text before the first comma. An entry with no comma has find return
        // npos, and substr then takes the whole entry.
        const std::string extension = service[i].substr(0, service[i].find(','));
        std::string expected = service[i];
        for (const auto& [ext, flags] : kAspNet)
            if (extension == ext) {
                // For example ".asax" has flags 5 in the table, giving ".asax," + kV4 +
                // "5,GET,HEAD,POST,DEBUG".
                expected = extension + "," + kV4 + std::to_string(flags) + ",GET,HEAD,POST,DEBUG";
                ++rewritten;
            }
        EXPECT_EQ(folder[i], expected);
    }
    // Requires the service list to hold as many table extensions as kAspNet has rows (18), so
    // every row is exercised.
    EXPECT_EQ(rewritten, std::size(kAspNet));
    EXPECT_EQ(maps("7"), service);  // the site keeps the inherited list
}

// Each refused version returns -919125 and leaves the site's list untouched.
TEST_F(ScriptMaps, NetstateRefusesAVersionOutsideTheFrameworkFolder) {
    set_maps("7", {".aspx,old"});
    // The "v2,0" folder exists on disk, so its refusal comes from the name itself rather than from
    // a missing folder.
    std::filesystem::create_directories(win("C:\\WINDOWS\\Microsoft.NET\\Framework\\v2,0"));
    // The list covers an unknown version, empty, parent climbs, dot-only names, absolute and drive
    // paths, a trailing CR LF, UNC and slash forms, and a name containing a comma.
    for (const char* netver : {"v9.9", "", "..", "..\\..", "v2.0.50727\\..\\..", "...", "v2.0.50727\\. .",
                               "\\WINDOWS", "C:\\WINDOWS", "v2,0", "v2.0.50727\r\n", "\\\\srv\\v2.0.50727", "//v2.0.50727",
                               "/", "."}) {
        SCOPED_TRACE(netver);
        EXPECT_EQ(netstate("", netver), "-919125");
    }
    EXPECT_EQ(maps("7"), (List{".aspx,old"}));
}

// Leading separators and "." segments are dropped, so all four forms resolve to v4.0.30319 and
// write the same kV4 entry.
TEST_F(ScriptMaps, NetstateTakesAVersionWithALeadingSeparatorOrDotSegmentsAsTheSameFolder) {
    for (const char* netver : {"\\v4.0.30319", "/v4.0.30319", "./v4.0.30319", "\\.\\v4.0.30319\\."}) {
        SCOPED_TRACE(netver);
        // The list is reset on every pass so each form starts from the same single entry.
        set_maps("7", {".aspx,old"});
        EXPECT_EQ(netstate("", netver), "1");
        EXPECT_EQ(maps("7"), (List{".aspx," + kV4 + "1,GET,HEAD,POST,DEBUG"}));
    }
}

// With an empty pool nothing is written to 7/ROOT. A named pool lands on the root node for an
// empty dirname, or on the folder node for "sub".
TEST_F(ScriptMaps, NetstatePoolOnlyWhenNamed) {
    EXPECT_EQ(netstate("", "v2.0.50727"), "1");
    bool own_pool = false;
    // Only own properties are checked, so an AppPoolId inherited from above does not count as
    // written.
    for (auto& [name, value] : node("7/ROOT").own_properties()) own_pool = own_pool || name == "AppPoolId";
    EXPECT_FALSE(own_pool);
    EXPECT_EQ(netstate("", "v2.0.50727", "pool-a"), "1");
    EXPECT_EQ(node("7/ROOT").get("AppPoolId").text(), "pool-a");
    EXPECT_EQ(netstate("sub", "v2.0.50727", "pool-b"), "1");
    EXPECT_EQ(node("7/ROOT/sub").get("AppPoolId").text(), "pool-b");
}

TEST_F(ScriptMaps, NetstateCodes) {
    // Site 8 does not exist, which gives -601100.
    EXPECT_EQ(text_of(call("netstate", {Variant("8"), Variant(""), Variant("v2.0.50727"), Variant("")})), "-601100");
    set_maps("7", {".aspx,old"});
    add_fault("SetInfo", "*/W3SVC/7");
    // A failing save of the site node gives -910125.
    EXPECT_EQ(netstate("", "v4.0.30319"), "-910125");
    platform::machine::clear_fault_rules(machine->store());
    // An error left by the node step (an existing folder node that cannot be made
    // an application) turns the end into a failure too.
    node("7/ROOT").create("IIsWebVirtualDir", "sub").set_info();
    add_fault("AppCreate", "*/7/ROOT/sub");
    // A failure in the node step gives the same code as a failing save.
    EXPECT_EQ(netstate("sub", "v4.0.30319"), "-910125");
    platform::machine::clear_fault_rules(machine->store());
    // Neither failing call changed the site's list.
    EXPECT_EQ(maps("7"), (List{".aspx,old"}));
}

// The text is split on '|'. Every piece before the last bar becomes an item, kept as is, spaces
// and empty pieces included, and the text after the last bar is dropped. For example " .a |||"
// gives " .a ", "", "". Text with no bar writes nothing, and "|" writes one empty item.
TEST_F(ScriptMaps, SetaegisTakesTheItemsInPlaceOfTheList) {
    set_maps("7", {".old,x"});
    const struct {
        const char* text;
        List written;
    } cases[] = {
        {".a,x,1,GET|.b,y,5,POST|dropped", {".a,x,1,GET", ".b,y,5,POST"}},
        {" .a |||", {" .a ", "", ""}},
        // No item: the list stays as the case before left it.
        {"no bar at all", {" .a ", "", ""}},
        {"", {" .a ", "", ""}},
        {"|", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(setaegis("", c.text), "1");
        EXPECT_EQ(maps("7"), c.written);
    }
    // With a folder name, the list lands on the folder node 7/ROOT/sub.
    EXPECT_EQ(setaegis("sub", ".c,z|"), "1");
    EXPECT_EQ(maps("7/ROOT/sub"), (List{".c,z"}));
}

TEST_F(ScriptMaps, SetaegisCodes) {
    set_maps("7", {".old,x"});
    // A missing site gives -601100, as with netstate.
    EXPECT_EQ(text_of(call("setaegis", {Variant("8"), Variant(""), Variant("a|")})), "-601100");
    add_fault("SetInfo", "*/W3SVC/7");
    // A failing save of the site gives -968525.
    EXPECT_EQ(setaegis("", "a|"), "-968525");
    platform::machine::clear_fault_rules(machine->store());
    // An existing folder node that cannot be made an application.
    node("7/ROOT").create("IIsWebVirtualDir", "sub").set_info();
    add_fault("AppCreate", "*/7/ROOT/sub");
    // Unlike netstate, the node step's failure has its own code, -952523, separate from the save
    // failure's.
    EXPECT_EQ(setaegis("sub", "a|"), "-952523");
    platform::machine::clear_fault_rules(machine->store());
    // Neither failure changed the site's list.
    EXPECT_EQ(maps("7"), (List{".old,x"}));
}

}  // namespace
}  // namespace vestra::testing
