// execauth: script execution on a site's root or on a folder that exists on disk.
#include "platform/machine/fault_rules.h"
#include "platform/metabase/metabase.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {

namespace metabase = platform::metabase;
using base::Variant;

// Site 7 gets a disk folder "sub" inside its root. C:\www\b\web is made outside the site so that
// climbing folder names lead to a folder that exists.
class ScriptExecution : public TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        add_site("7", "C:\\www\\a\\web");
        std::filesystem::create_directories(win("C:\\www\\a\\web\\sub"));
        std::filesystem::create_directories(win("C:\\www\\b\\web"));
    }
    metabase::Node node(const std::string& path) { return metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/" + path); }
    // Binding a missing node throws base::Error, which is taken as "does not exist".
    bool exists(const std::string& path) {
        try {
            node(path);
            return true;
        } catch (const base::Error&) {
            return false;
        }
    }
    // True only when AccessScript is set on the node itself, not inherited.
    bool own_access(const std::string& path) {
        for (auto& [name, value] : node(path).own_properties())
            if (name == "AccessScript") return true;
        return false;
    }
    // num is a Variant so tests can pass either an integer or a string.
    std::string execauth(const char* ifid, const char* dirname, Variant num) {
        return text_of(call("execauth", {Variant(ifid), Variant(dirname), std::move(num)}));
    }
    void add_fault(const char* operation, const std::string& target) {
        platform::machine::add_fault_rule(machine->store(), {0, "metabase", operation, target, -7, "injected"});
    }
};

TEST_F(ScriptExecution, RootByNumber) {
    // 0 and the string "1" are both accepted. 2 is refused with -981350, and the earlier value
    // stays.
    EXPECT_EQ(execauth("7", "", Variant(int32_t{0})), "1");
    EXPECT_FALSE(node("7/ROOT").get("AccessScript").boolean());
    EXPECT_EQ(execauth("7", "", Variant("1")), "1");
    EXPECT_TRUE(node("7/ROOT").get("AccessScript").boolean());
    EXPECT_EQ(execauth("7", "", Variant(int32_t{2})), "-981350");
    EXPECT_TRUE(node("7/ROOT").get("AccessScript").boolean());
    // An unknown site gives -701350 here on the root, while with a folder name it gives -601100.
    EXPECT_EQ(execauth("8", "", Variant(int32_t{1})), "-701350");
}

TEST_F(ScriptExecution, FolderNodeMadeOnceAndRenamedAfter) {
    // An invalid number is refused before any folder node is saved.
    EXPECT_EQ(execauth("7", "sub", Variant(int32_t{2})), "-981350");
    EXPECT_FALSE(exists("7/ROOT/sub"));  // never saved without its setting

    // The first valid call makes the folder an application named after the folder, with AppRoot
    // set.
    EXPECT_EQ(execauth("7", "sub", Variant(int32_t{0})), "1");
    EXPECT_FALSE(node("7/ROOT/sub").get("AccessScript").boolean());
    EXPECT_EQ(node("7/ROOT/sub").get("AppFriendlyName").text(), "sub");
    EXPECT_NO_THROW(node("7/ROOT/sub").get("AppRoot"));

    auto folder = node("7/ROOT/sub");
    folder.put("AppFriendlyName", "renamed");
    folder.set_info();
    // A later call on the existing node restores AppFriendlyName to the folder name, and 5 is
    // refused as 2 was.
    EXPECT_EQ(execauth("7", "sub", Variant("1")), "1");
    EXPECT_TRUE(node("7/ROOT/sub").get("AccessScript").boolean());
    EXPECT_EQ(node("7/ROOT/sub").get("AppFriendlyName").text(), "sub");
    EXPECT_EQ(execauth("7", "sub", Variant(int32_t{5})), "-981350");
    EXPECT_TRUE(node("7/ROOT/sub").get("AccessScript").boolean());
}

TEST_F(ScriptExecution, FolderMissingOnDiskOrOutsideTheSite) {
    // Each name is missing on disk or resolves outside the site root. Every one gives -601100, and
    // no node is made below ROOT.
    for (const char* dirname : {"nothere", "..\\..\\b\\web", "..", "../../b/web", "C:\\www\\b\\web"}) {
        SCOPED_TRACE(dirname);
        EXPECT_EQ(execauth("7", dirname, Variant(int32_t{1})), "-601100");
    }
    EXPECT_EQ(execauth("8", "sub", Variant(int32_t{1})), "-601100");
    EXPECT_TRUE(node("7/ROOT").children().empty());
}

TEST_F(ScriptExecution, NodeFailuresGiveOneCode) {
    // A failing Create or AppCreate on a new folder gives -701350 and leaves no node behind.
    for (const char* operation : {"Create", "AppCreate"}) {
        SCOPED_TRACE(operation);
        add_fault(operation, "*/7/ROOT/sub");
        EXPECT_EQ(execauth("7", "sub", Variant(int32_t{1})), "-701350");
        platform::machine::clear_fault_rules(machine->store());
        EXPECT_FALSE(exists("7/ROOT/sub"));
    }
    // A failing bind of the root gives the same code.
    add_fault("Bind", "*/7/ROOT");
    EXPECT_EQ(execauth("7", "", Variant(int32_t{1})), "-701350");
    platform::machine::clear_fault_rules(machine->store());

    // A new node's failed save is not reported; an existing one's is.
    add_fault("SetInfo", "*/7/ROOT/sub");
    // The first call makes the node, and its failed save still returns "1".
    EXPECT_EQ(execauth("7", "sub", Variant(int32_t{1})), "1");
    platform::machine::clear_fault_rules(machine->store());
    // Without the rule, the node now exists with AccessScript on.
    EXPECT_EQ(execauth("7", "sub", Variant(int32_t{1})), "1");
    add_fault("SetInfo", "*/7/ROOT/sub");
    // On the existing node, a failed save is reported. The value set at 257 stays true and is the
    // node's own.
    EXPECT_EQ(execauth("7", "sub", Variant(int32_t{0})), "-701350");
    platform::machine::clear_fault_rules(machine->store());
    EXPECT_TRUE(node("7/ROOT/sub").get("AccessScript").boolean());
    EXPECT_TRUE(own_access("7/ROOT/sub"));
}

}  // namespace
}  // namespace vestra::testing
