// The settings node rule, through each operation of this folder and directly for
// the ways other operations take it.
#include "platform/machine/fault_rules.h"
#include "platform/metabase/metabase.h"
#include "web/settings_node/rules.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {

namespace metabase = platform::metabase;
namespace settings_node = web::settings_node;
using base::Variant;

class SettingsNode : public TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        add_site("7", "D:\\www\\a\\web");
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
    size_t folders_below_root() { return node("7/ROOT").children().size(); }
    void add_fault(const char* operation, const std::string& target) {
        platform::machine::add_fault_rule(machine->store(), {0, "metabase", operation, target, -7, "injected"});
    }
};

// Each operation of this folder with the property that shows it wrote its node.
struct Operation {
    const char* member;
    Variant setting;  // the operation's last argument(s) after ifid and dirname
    Variant extra;    // aspdebug's state; Empty for the others
    const char* property;
    Variant written;
    int32_t node_error;
};

const Operation kOperations[] = {
    {"setdoc", Variant("a.htm"), Variant(), "DefaultDoc", Variant("a.htm"), -901100},
    {"asphpath", Variant(int32_t{1}), Variant(), "AspEnableParentPaths", Variant(true), -921101},
    {"aspdebug", Variant(int32_t{1}), Variant(int32_t{1}), "AppAllowClientDebug", Variant(true), -921121},
    {"errscriptts", Variant("oops"), Variant(), "AspScriptErrorMessage", Variant("oops"), -700100},
};

std::vector<Variant> args_of(const Operation& op, Variant ifid, Variant dirname) {
    std::vector<Variant> args{std::move(ifid), std::move(dirname), op.setting};
    if (std::string_view(op.member) == "aspdebug") args.push_back(op.extra);
    return args;
}

TEST_F(SettingsNode, NewFolderBecomesAnApplicationAndASecondCallReusesIt) {
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.member);
        const std::string dir = std::string("f_") + op.member;
        EXPECT_EQ(text_of(call(op.member, args_of(op, Variant("7"), Variant(dir)))), "1");
        auto folder = node("7/ROOT/" + dir);
        EXPECT_EQ(folder.class_name(), "IIsWebVirtualDir");
        EXPECT_EQ(folder.get("AppFriendlyName").text(), dir);
        EXPECT_NO_THROW(folder.get("AppRoot"));
        EXPECT_EQ(metabase::to_variant(folder.get(op.property)), op.written);

        // The second call finds the node and names it again.
        folder.put("AppFriendlyName", "renamed");
        folder.set_info();
        const size_t before = folders_below_root();
        EXPECT_EQ(text_of(call(op.member, args_of(op, Variant(int32_t{7}), Variant(dir)))), "1");
        EXPECT_EQ(folders_below_root(), before);
        EXPECT_EQ(node("7/ROOT/" + dir).get("AppFriendlyName").text(), dir);
    }
}

TEST_F(SettingsNode, EmptyFolderNameWritesTheSiteNode) {
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.member);
        EXPECT_EQ(text_of(call(op.member, args_of(op, Variant("7"), Variant("")))), "1");
        EXPECT_EQ(metabase::to_variant(node("7").get(op.property)), op.written);
    }
    EXPECT_EQ(folders_below_root(), 0u);
}

TEST_F(SettingsNode, MissingSiteGivesEachOperationsCodeAndCreatesNothing) {
    for (const Operation& op : kOperations) {
        for (const Variant& ifid : {Variant("8"), Variant("7/ROOT"), Variant(""), Variant("AppPools/DefaultAppPool")}) {
            for (const char* dirname : {"", "sub"}) {
                SCOPED_TRACE(std::string(op.member) + " " + base::to_text(ifid) + " '" + dirname + "'");
                EXPECT_EQ(text_of(call(op.member, args_of(op, ifid, Variant(dirname)))), "-601100");
            }
        }
    }
    EXPECT_FALSE(exists("8"));
    EXPECT_EQ(folders_below_root(), 0u);
    // The site's root gone: a folder cannot be made below it.
    metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/7").remove("IIsWebVirtualDir", "ROOT");
    EXPECT_EQ(text_of(call("setdoc", {Variant("7"), Variant("sub"), Variant("")})), "-601100");
    EXPECT_FALSE(exists("7/ROOT"));
}

TEST_F(SettingsNode, ErrorLeftByTheNodeStepGivesTheNodeErrorCode) {
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.member);
        const std::string dir = std::string("g_") + op.member;
        // A failing AppCreate while the folder is created is not reported...
        add_fault("AppCreate", "*/ROOT/" + dir);
        EXPECT_EQ(text_of(call(op.member, args_of(op, Variant("7"), Variant(dir)))), "1");
        EXPECT_TRUE(exists("7/ROOT/" + dir));
        // ...but on the existing folder it is.
        EXPECT_EQ(text_of(call(op.member, args_of(op, Variant("7"), Variant(dir)))), std::to_string(op.node_error));
    }
    platform::machine::clear_fault_rules(machine->store());
    // The folder cannot be bound after it was made: the node stays created.
    add_fault("Bind", "IIS://127.0.0.1/W3SVC/7/ROOT/h");
    EXPECT_EQ(text_of(call("asphpath", {Variant("7"), Variant("h"), Variant(int32_t{1})})), "-921101");
    platform::machine::clear_fault_rules(machine->store());
    EXPECT_TRUE(exists("7/ROOT/h"));
}

TEST_F(SettingsNode, FailuresAfterTheNodeStepAreNotReported) {
    add_fault("SetInfo", "IIS://127.0.0.1/W3SVC/7");
    EXPECT_EQ(text_of(call("setdoc", {Variant("7"), Variant(""), Variant("x.htm")})), "1");
    platform::machine::clear_fault_rules(machine->store());
    EXPECT_NE(node("7").get("DefaultDoc").text(), "x.htm");
}

TEST_F(SettingsNode, FolderNameMayNameANodeFurtherDown) {
    EXPECT_EQ(text_of(call("setdoc", {Variant("7"), Variant("a"), Variant("")})), "1");
    EXPECT_EQ(text_of(call("setdoc", {Variant("7"), Variant("a/b"), Variant("b.htm")})), "1");
    EXPECT_EQ(node("7/ROOT/a/b").get("DefaultDoc").text(), "b.htm");
    // A name that climbs out never binds and is never made.
    EXPECT_EQ(text_of(call("setdoc", {Variant("7"), Variant("../../8"), Variant("")})), "-901100");
    EXPECT_FALSE(exists("8"));
}

// The ways operations of other families take their node.
TEST_F(SettingsNode, KeptClearedAndUnpreparedErrors) {
    base::PendingError error;
    // Kept: the error stays for the operation's own later test.
    add_fault("Bind", "IIS://127.0.0.1/W3SVC/7/ROOT/k");
    auto kept = settings_node::find(*machine, error, settings_node::rules::hostipsec, Variant("7"), Variant("k"));
    EXPECT_FALSE(kept.code);
    EXPECT_TRUE(error.pending());
    EXPECT_THROW(kept.node.set_info(), base::Error);
    // Cleared: addhostmime goes on with no error pending.
    add_fault("Bind", "IIS://127.0.0.1/W3SVC/7/ROOT/c");
    auto cleared = settings_node::find(*machine, error, settings_node::rules::addhostmime, Variant("7"), Variant("c"));
    EXPECT_FALSE(cleared.code);
    EXPECT_FALSE(error.pending());
    platform::machine::clear_fault_rules(machine->store());

    // An existing folder node is only bound for addhostmime: not named, no error.
    auto folder = node("7/ROOT/c");
    folder.put("AppFriendlyName", "other");
    folder.set_info();
    add_fault("AppCreate", "*");
    auto bound = settings_node::find(*machine, error, settings_node::rules::addhostmime, Variant("7"), Variant("c"));
    EXPECT_FALSE(error.pending());
    EXPECT_EQ(bound.node.get("AppFriendlyName").text(), "other");
    // The site's root for an empty folder name.
    auto root = settings_node::find(*machine, error, settings_node::rules::seterr, Variant(int32_t{7}), Variant());
    EXPECT_EQ(root.node.path(), "IIS://127.0.0.1/W3SVC/7/ROOT");
}

}  // namespace
}  // namespace vestra::testing
