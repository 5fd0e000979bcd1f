// complus: the COM+ catalog of the machine. Makes the application, component and
// role that an installer makes, and shows the catalog with the users of each role.
#include <iostream>

#include "base/ascii.h"
#include "base/error.h"
#include "platform/complus/catalog.h"
#include "tools/vestra_machine/command.h"

namespace vestra::tools::machine_cli {
namespace {

using platform::complus::Catalog;
using platform::complus::Collection;

// Printed on stderr, with exit status 2, when the words fit none of the three adding forms. The
// registrar's usage lines are what the general help shows.
constexpr const char* kUsage =
    "usage: vestra-machine complus [app KEY NAME | component APP CLSID [PROGID] | role APP NAME]\n"
    "       (APP: the application's key or its name)\n";

// Takes the collection by value, fills it from the catalog and hands it back. This lets a call sit
// directly on get_collection in an assignment or a range-for.
Collection populated(Collection collection) {
    collection.populate();
    return collection;
}

// Walks the catalog depth first: each application, then its components with the roles each
// component lists, then the application's own roles with the users in each. Each child collection
// is taken from its parent collection with the parent item's key, after the parent has been
// populated.
void show(Catalog& catalog) {
    auto applications = populated(catalog.get_collection("Applications"));
    for (const auto& app : applications.items()) {
        std::cout << "application  " << app.key() << "  " << app.name() << "\n";
        auto components = populated(applications.get_collection("Components", app.key()));
        for (const auto& component : components.items()) {
            std::cout << "  component  " << component.key() << "  " << component.name() << "\n";
            auto roles = populated(components.get_collection("RolesForComponent", component.key()));
            for (const auto& role : roles.items()) std::cout << "    role     " << role.name() << "\n";
        }
        auto roles = populated(applications.get_collection("Roles", app.key()));
        for (const auto& role : roles.items()) {
            std::cout << "  role       " << role.name() << "\n";
            auto users = populated(roles.get_collection("UsersInRole", role.key()));
            for (const auto& user : users.items()) std::cout << "    user     " << user.name() << "\n";
        }
    }
}

// Adds one object with the given values to `collection` and saves it.
void add(Collection collection, const std::vector<std::pair<const char*, std::string>>& values) {
    // Values are set on the object that add returns; nothing reaches the catalog until
    // save_changes.
    auto& object = collection.add();
    for (const auto& [name, value] : values) object.set_value(name, base::Variant(value));
    collection.save_changes();
}

// The key of the application named by `app`: its key, else its name as `complus`
// shows it (any case). Raises when none or more than one is named so.
std::string application_key(Collection applications, const std::string& app) {
    // A key match returns at once, so a key wins even when another application bears it as a name.
    // Example: applications A named "web" and B named "Web": app "web" collects both keys and
    // raises, while app "A" returns "A" when item A is reached.
    applications.populate();
    std::vector<std::string> named;
    for (const auto& item : applications.items()) {
        if (item.key() == app) return app;
        if (base::equal_ignoring_case(item.name(), app)) named.push_back(item.key());
    }
    if (named.size() == 1) return named[0];
    throw base::Error(base::errors::invalid_argument,
                      named.empty() ? "no COM+ application has the key or name '" + app + "'"
                                    : "more than one COM+ application is named '" + app + "'; give its key");
}

// With no words it only shows the catalog. Each adding form starts from the unpopulated
// Applications collection; application_key populates it only when an APP must be looked up.
int complus(const std::vector<std::string>& args) {
    auto machine = platform::machine::Machine::open_default();
    Catalog catalog(*machine);
    if (args.empty()) {
        show(catalog);
        return 0;
    }
    auto applications = catalog.get_collection("Applications");
    // Each form checks its word count; component takes three or four words, the fourth being the
    // ProgID. APP is resolved before the child collection is taken, so an unknown or ambiguous
    // name raises base::Error and adds nothing.
    if (args[0] == "app" && args.size() == 3) {
        add(applications, {{"ID", args[1]}, {"Name", args[2]}});
    } else if (args[0] == "component" && (args.size() == 3 || args.size() == 4)) {
        add(applications.get_collection("Components", application_key(applications, args[1])),
            {{"CLSID", args[2]}, {"ProgID", args.size() == 4 ? args[3] : ""}});
    } else if (args[0] == "role" && args.size() == 3) {
        add(applications.get_collection("Roles", application_key(applications, args[1])), {{"Name", args[2]}});
    } else {
        std::cerr << kUsage;
        return 2;
    }
    return 0;
}

// Registered during static initialisation under "complus"; the usage text is the help listed for
// it.
const CommandRegistrar registrar{
    {"complus",
     "  complus                      show the COM+ applications: components, their roles, roles and their users\n"
     "  complus app KEY NAME         add an application (KEY its catalog key, \"{...}\")\n"
     "  complus component APP CLSID [PROGID]  add a component to application APP (its key or name)\n"
     "  complus role APP NAME        add a role to application APP (its key or name)",
     &complus}};

}  // namespace
}  // namespace vestra::tools::machine_cli
