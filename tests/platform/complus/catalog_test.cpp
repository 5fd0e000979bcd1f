/*
 * Tests the catalog emulation on a temporary machine. Collections come from a Catalog, or from a
 * parent collection by name and parent key. Items are added and given values, save_changes stores
 * them, and populate reads them back. Each test starts with one saved application whose key is
 * kept in app and passed as the parent key for Roles and Components. The tests show that a child
 * collection saves only once its parent item is stored, that saving again adds nothing, that a
 * collection is empty until populated, and that a fault rule makes one chosen call raise.
 */
#include <gtest/gtest.h>

#include "platform/complus/catalog.h"
#include "platform/machine/fault_rules.h"
#include "support/temp_machine.h"

namespace vestra::platform::complus {
namespace {

using base::Variant;

class CatalogTest : public testing::TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        // The application gets its key only when saved, so the collection is populated again
        // before the key is read.
        auto apps = Catalog(*machine).get_collection("Applications");
        apps.add().set_value("Name", Variant("vestra_c"));  // the key is made on save
        apps.save_changes();
        apps.populate();
        // SetUp stops here unless the save left exactly one application.
        ASSERT_EQ(apps.items().size(), 1u);
        app = apps.items()[0].key();
    }
    // Builds a new Catalog on each call, so a read sees only what has been saved and not items
    // pending in another collection object.
    Collection applications() { return Catalog(*machine).get_collection("Applications"); }
    // Takes the collection by value, populates it, and returns the item keys in the order items()
    // gives them.
    std::vector<std::string> keys(Collection collection) {
        collection.populate();
        std::vector<std::string> found;
        for (const auto& item : collection.items()) found.push_back(item.key());
        return found;
    }
    // Key of the application made in SetUp.
    std::string app;
};

TEST_F(CatalogTest, ARoleAddedButNotSavedHasNoUsersThatCanBeSaved) {
    // The key that SetUp's save produced is 38 characters long.
    EXPECT_EQ(app.size(), 38u);
    auto roles = applications().get_collection("Roles", app);
    auto& role = roles.add();
    role.set_value("Name", Variant("Readers"));
    // A role's key is its Name as set, even before any save.
    EXPECT_EQ(role.key(), "Readers");
    auto users = roles.get_collection("UsersInRole", role.key());
    users.add().set_value("User", Variant("page"));
    // The role exists only in the roles object and not in the store, so saving its users must
    // throw object_errors.
    try {
        users.save_changes();
        ADD_FAILURE() << "saved users of an unsaved role";
    } catch (const base::Error& e) {
        EXPECT_EQ(e.number(), errors::object_errors);
    }
    // The failed save stored no role either.
    EXPECT_EQ(keys(applications().get_collection("Roles", app)), std::vector<std::string>{});

    roles.save_changes();
    // With the role saved, the same users object now stores its one pending item and returns 1.
    EXPECT_EQ(users.save_changes(), 1);
    // Saving what is stored already changes nothing: a second run adds no twin.
    auto again = applications().get_collection("Roles", app).get_collection("UsersInRole", "READERS");
    // Keys match without regard to case: READERS finds Readers and PAGE matches page, so nothing
    // new is stored.
    again.add().set_value("User", Variant("PAGE"));
    EXPECT_EQ(again.save_changes(), 0);
    // Only the original lowercase key remains.
    EXPECT_EQ(keys(applications().get_collection("Roles", app).get_collection("UsersInRole", "Readers")),
              std::vector<std::string>{"page"});
}

TEST_F(CatalogTest, ComponentRolesNeedTheComponentAndTheRole) {
    auto components = applications().get_collection("Components", app);
    components.add().set_value("CLSID", Variant("{ABC}"));
    components.save_changes();
    auto roles = applications().get_collection("Roles", app);
    roles.add().set_value("Name", Variant("Readers"));
    roles.save_changes();

    // A RolesForComponent entry saves only if the component and the role both exist in the
    // application. Either unknown name raises object_errors.
    const struct {
        std::string component, role;
        bool saved;
    } cases[] = {{"{ABC}", "Readers", true}, {"{ABC}", "Writers", false}, {"{XYZ}", "Readers", false}};
    for (const auto& c : cases) {
        auto component_roles = applications().get_collection("Components", app).get_collection("RolesForComponent", c.component);
        component_roles.add().set_value("Name", Variant(c.role));
        bool saved = true;
        try {
            component_roles.save_changes();
        } catch (const base::Error& e) {
            saved = false;
            EXPECT_EQ(e.number(), errors::object_errors);
        }
        EXPECT_EQ(saved, c.saved) << c.component << " " << c.role;
    }
    // A collection holds nothing until populated.
    auto unpopulated = applications().get_collection("Components", app);
    EXPECT_TRUE(unpopulated.items().empty());
    // keys() populates the collection, after which the saved component shows.
    EXPECT_EQ(keys(unpopulated), std::vector<std::string>{"{ABC}"});
}

TEST_F(CatalogTest, WrongNamesAndFaultRulesRaise) {
    auto apps = applications();
    // UsersInRole is not a child of Applications.
    EXPECT_THROW(apps.get_collection("UsersInRole", app), base::Error);
    // Roles asked for at catalog level, with no parent key, raises.
    EXPECT_THROW(Catalog(*machine).get_collection("Roles"), base::Error);
    // An unknown property name raises at set_value.
    EXPECT_THROW(apps.add().set_value("Colour", Variant("red")), base::Error);
    // The rule makes Populate of Components raise with number 5 and the text "refused".
    machine::add_fault_rule(machine->store(), {0, "complus", "Populate", "Components", 5, "refused"});
    auto components = apps.get_collection("Components", app);
    EXPECT_THROW(components.populate(), base::Error);
    apps.populate();  // other collections are not touched by the rule
}

}  // namespace
}  // namespace vestra::platform::complus
