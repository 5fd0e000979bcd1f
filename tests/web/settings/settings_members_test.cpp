// Default documents and the ASP switches of a site.
#include "platform/metabase/metabase.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {

namespace metabase = platform::metabase;
using base::Variant;

// Site 3 is built by hand with a ROOT virtual directory and no folder on disk. site_value reads
// through get on the site node, and put_site saves each value at once.
class SiteSettings : public TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        auto site = metabase::bind(*machine, "IIS://127.0.0.1/W3SVC").create("IIsWebServer", "3");
        site.set_info();
        site.create("IIsWebVirtualDir", "ROOT").set_info();
    }
    metabase::Value site_value(const char* property) {
        return metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/3").get(property);
    }
    void put_site(const char* property, const metabase::Value& value) {
        auto site = metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/3");
        site.put(property, value);
        site.set_info();
    }
};

TEST_F(SiteSettings, DefaultDocumentsAsGivenOrTheDefaultList) {
    // Empty text writes the default list of five names.
    EXPECT_EQ(text_of(call("setdoc", {Variant("3"), Variant(""), Variant("")})), "1");
    EXPECT_EQ(site_value("DefaultDoc").text(), "index.htm,index.html,index.asp,index.aspx,index.php");
    // An empty Variant dirname also targets the site. Non-empty text is stored verbatim, including
    // the leading space, the empty entry and '?'.
    EXPECT_EQ(text_of(call("setdoc", {Variant("3"), Variant(), Variant(" a.htm,,b?.php")})), "1");
    EXPECT_EQ(site_value("DefaultDoc").text(), " a.htm,,b?.php");
}

// Every nonzero state turns parent paths on, whether given as int32 or string. Zero as int32,
// int16 or "0" turns them off.
TEST_F(SiteSettings, ParentPathsOffOnlyForZero) {
    const struct {
        Variant state;
        bool on;
    } cases[] = {
        {Variant(int32_t{0}), false}, {Variant(int32_t{1}), true}, {Variant(int32_t{2}), true},
        {Variant("0"), false},        {Variant("2"), true},        {Variant(int16_t{0}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(base::to_text(c.state));
        // Each case first stores the opposite value, so a pass shows the call wrote it.
        put_site("AspEnableParentPaths", !c.on);
        EXPECT_EQ(text_of(call("asphpath", {Variant("3"), Variant(""), c.state})), "1");
        EXPECT_EQ(site_value("AspEnableParentPaths").boolean(), c.on);
    }
}

// With state 0, clnum 1 turns off client debugging, 2 turns off server debugging, 3 turns off both
// and 4 turns off neither, for integers and strings alike. A nonzero state turns nothing off.
TEST_F(SiteSettings, DebugSwitchesByKindAndState) {
    const struct {
        Variant clnum, state;
        bool client, server;  // from both True
    } cases[] = {
        {Variant(int32_t{1}), Variant(int32_t{0}), false, true},
        {Variant(int32_t{2}), Variant(int32_t{0}), true, false},
        {Variant(int32_t{3}), Variant(int32_t{0}), false, false},
        {Variant("3"), Variant("0"), false, false},
        {Variant(int32_t{4}), Variant(int32_t{0}), true, true},
        {Variant(int32_t{3}), Variant(int32_t{2}), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(base::to_text(c.clnum) + "/" + base::to_text(c.state));
        // Both switches are reset to true before each case.
        put_site("AppAllowClientDebug", true);
        put_site("AppAllowDebugging", true);
        EXPECT_EQ(text_of(call("aspdebug", {Variant("3"), Variant(""), c.clnum, c.state})), "1");
        EXPECT_EQ(site_value("AppAllowClientDebug").boolean(), c.client);
        EXPECT_EQ(site_value("AppAllowDebugging").boolean(), c.server);
    }
    // clnum 3 with state 1 leaves both on.
    EXPECT_EQ(text_of(call("aspdebug", {Variant("3"), Variant(""), Variant(int32_t{3}), Variant(int32_t{1})})), "1");
    EXPECT_TRUE(site_value("AppAllowClientDebug").boolean());
    EXPECT_TRUE(site_value("AppAllowDebugging").boolean());
}

TEST_F(SiteSettings, ScriptErrorsDetailedOrTheCallersMessage) {
    // A non-empty message turns detailed errors off and stores the message verbatim, non-ASCII
    // text and comma included.
    EXPECT_EQ(text_of(call("errscriptts", {Variant("3"), Variant(""), Variant("出错了, try later")})), "1");
    EXPECT_FALSE(site_value("AspScriptErrorSentToBrowser").boolean());
    EXPECT_EQ(site_value("AspScriptErrorMessage").text(), "出错了, try later");

    // Empty text turns detailed errors on and writes the fixed default message.
    EXPECT_EQ(text_of(call("errscriptts", {Variant("3"), Variant(""), Variant("")})), "1");
    EXPECT_TRUE(site_value("AspScriptErrorSentToBrowser").boolean());
    EXPECT_EQ(site_value("AspScriptErrorMessage").text(),
              "An error occurred on the server when processing the URL. Please contact the system administrator.");
    // Stored on the site itself, not only read through the default.
    bool own = false;
    // AspScriptErrorMessage must be among the site's own properties.
    for (auto& [name, value] : metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/3").own_properties())
        own = own || name == "AspScriptErrorMessage";
    EXPECT_TRUE(own);
}

}  // namespace
}  // namespace vestra::testing
