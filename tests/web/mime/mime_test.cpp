// MIME entries of a site's root or folder: added at the end once per exact
// extension text, removed with every copy.
#include "platform/machine/fault_rules.h"
#include "platform/metabase/metabase.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {

namespace metabase = platform::metabase;
using base::Variant;
using metabase::MimeMap;

// Fixture in which site 7's ROOT holds a two-entry MimeMap, .a then .b, at the start of each test.
class Mime : public TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        add_site("7", "C:\\www\\a\\web");
        set_map("7/ROOT", {{".a", "text/a"}, {".b", "text/b"}});
    }
    metabase::Node node(const std::string& path) { return metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/" + path); }
    void set_map(const std::string& path, const MimeMap& map) {
        auto n = node(path);
        n.put_ex(metabase::kUpdate, "MimeMap", map);
        n.set_info();
    }
    MimeMap map(const std::string& path) { return node(path).get_ex("MimeMap").mime_map(); }
    std::string add(const char* dirname, const char* ext, const char* type) {
        return text_of(call("addhostmime", {Variant("7"), Variant(dirname), Variant(ext), Variant(type)}));
    }
    std::string del(const char* dirname, const char* ext) {
        return text_of(call("delhostmime", {Variant("7"), Variant(dirname), Variant(ext)}));
    }
    // Looks only at properties the node stores itself, so a value inherited from ROOT does not
    // count; this is how tests tell whether a folder was written.
    bool owns(const std::string& path, const char* property) {
        for (auto& [name, value] : node(path).own_properties())
            if (name == property) return true;
        return false;
    }
    // Makes the named operation fail with -7 on every node matching target until the rules are
    // cleared.
    void add_fault(const char* operation, const std::string& target) {
        platform::machine::add_fault_rule(machine->store(), {0, "metabase", operation, target, -7, "injected"});
    }
};

// A duplicate is the exact same extension text. ".b" again is refused and the map is left
// untouched, while ".C" differs from ".c" by case and is added. New entries go to the end in call
// order.
TEST_F(Mime, AddAppendsOncePerExactText) {
    EXPECT_EQ(add("", ".c", "text/c"), "1");
    EXPECT_EQ(add("", ".b", "other/b"), "-388789");
    EXPECT_EQ(add("", ".C", "text/C"), "1");
    EXPECT_EQ(add("", "", ""), "1");  // no check of the form
    EXPECT_EQ(map("7/ROOT"),
              (MimeMap{{".a", "text/a"}, {".b", "text/b"}, {".c", "text/c"}, {".C", "text/C"}, {"", ""}}));
}

TEST_F(Mime, FolderTakesTheInheritedMapAndIsPreparedOnlyWhenWritten) {
    // A folder node of another operation, not yet named.
    node("7/ROOT").create("IIsWebVirtualDir", "f").set_info();
    // ".a" is already in the map the folder inherits, so the add is refused before anything is
    // written to the folder.
    EXPECT_EQ(add("f", ".a", "x/y"), "-388789");
    EXPECT_FALSE(owns("7/ROOT/f", "AppFriendlyName"));
    EXPECT_FALSE(owns("7/ROOT/f", "MimeMap"));

    // The first successful write names the folder, marks it with its own AppRoot, and stores the
    // inherited map plus the new entry; ROOT keeps its two entries.
    EXPECT_EQ(add("f", ".z", "text/z"), "1");
    EXPECT_EQ(node("7/ROOT/f").get("AppFriendlyName").text(), "f");
    EXPECT_TRUE(owns("7/ROOT/f", "AppRoot"));
    EXPECT_EQ(map("7/ROOT/f"), (MimeMap{{".a", "text/a"}, {".b", "text/b"}, {".z", "text/z"}}));
    EXPECT_EQ(map("7/ROOT").size(), 2u);

    // A folder without a node is made one.
    EXPECT_EQ(add("g", ".z", "text/z"), "1");
    EXPECT_EQ(node("7/ROOT/g").get("AppFriendlyName").text(), "g");
    EXPECT_EQ(map("7/ROOT/g").back(), (metabase::MimeEntry{".z", "text/z"}));
}

TEST_F(Mime, DeleteRemovesEveryCopyAndKeepsTheOrder) {
    set_map("7/ROOT", {{".a", "1"}, {".b", "2"}, {".a", "3"}, {".A", "4"}, {".c", "5"}});
    // Both ".a" entries go while ".A" stays, and the rest keep their order.
    EXPECT_EQ(del("", ".a"), "1");
    EXPECT_EQ(map("7/ROOT"), (MimeMap{{".b", "2"}, {".A", "4"}, {".c", "5"}}));
    EXPECT_EQ(del("", ".x"), "-388599");
    EXPECT_EQ(map("7/ROOT").size(), 3u);

    set_map("7/ROOT", {{".only", "x"}});
    // Removing the last entry leaves an own, empty MimeMap rather than dropping the property.
    EXPECT_EQ(del("", ".only"), "1");
    EXPECT_TRUE(owns("7/ROOT", "MimeMap"));
    EXPECT_TRUE(map("7/ROOT").empty());
}

TEST_F(Mime, CodesOfAMissingSiteAndAFailedWrite) {
    for (const char* dirname : {"", "f"}) {
        SCOPED_TRACE(dirname);
        EXPECT_EQ(text_of(call("addhostmime", {Variant("8"), Variant(dirname), Variant(".q"), Variant("q")})),
                  "-601100");
        EXPECT_EQ(text_of(call("delhostmime", {Variant("8"), Variant(dirname), Variant(".a")})), "-601100");
    }
    // A failed write or save gives the same code for add and delete, and the map read afterwards
    // is still the starting one.
    for (const char* operation : {"PutEx", "SetInfo"}) {
        SCOPED_TRACE(operation);
        add_fault(operation, "*/7/ROOT");
        EXPECT_EQ(add("", ".c", "text/c"), "-388565");
        EXPECT_EQ(del("", ".a"), "-388565");
        platform::machine::clear_fault_rules(machine->store());
        EXPECT_EQ(map("7/ROOT"), (MimeMap{{".a", "text/a"}, {".b", "text/b"}}));
    }
    // A map that cannot be read: nothing to remove, and nothing is written over it.
    add_fault("GetEx", "*/7/ROOT");
    // With the read failing, delete answers -388599 as it does for an absent extension, and add
    // answers -388789 as it does for a duplicate; neither writes.
    EXPECT_EQ(del("", ".a"), "-388599");
    EXPECT_EQ(add("", ".c", "text/c"), "-388789");
    platform::machine::clear_fault_rules(machine->store());
    EXPECT_EQ(map("7/ROOT").size(), 2u);
}

// Each process reads the map, adds and writes it back: without one hold over the
// three steps, one process's write drops the other's entries.
TEST_F(Mime, ProcessesAddingAtOnceLoseNoEntry) {
    // Three children each add 15 distinct extensions of the form .p<child>_<i> and stop at the
    // first answer other than 1, so the map must end with 2 + 3 × 15 = 47 entries.
    constexpr int per_child = 15;
    ASSERT_TRUE(run_children(3, [&](host::HostObject& host, int child) {
        for (int i = 0; i < per_child; ++i) {
            std::vector<Variant> args{Variant("7"), Variant(""), Variant(".p" + std::to_string(child) + "_" +
                                                                         std::to_string(i)),
                                      Variant("x/y")};
            if (text_of(host.invoke("addhostmime", args)) != "1") return false;
        }
        return true;
    }));
    EXPECT_EQ(map("7/ROOT").size(), 2u + 3 * per_child);
}

}  // namespace
}  // namespace vestra::testing
