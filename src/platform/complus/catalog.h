#pragma once
// The COM+ administration catalog (COMAdminCatalog) over the machine's store, as
// far as setting up a controlled server needs it: applications, their roles and
// components, the users in a role and the roles of a component.
//
//   Catalog catalog(machine);
//   Collection apps = catalog.get_collection("Applications");
//   apps.populate();
//   Collection roles = apps.get_collection("Roles", app_key);
//   CatalogObject& role = roles.add();
//   role.set_value("Name", "Users");          // Key of a role is its Name
//   roles.save_changes();
//   Collection users = roles.get_collection("UsersInRole", role.key());
//
// As in the catalog, a collection holds nothing until populated, added objects
// are stored only by save_changes, and a save whose parent (application, role,
// component) is not stored fails as a whole with objects_errors: a role added
// but not saved has no users collection that can be saved. Saving an object
// that is stored already changes nothing.
//
// Every call checks the fault rules of layer "complus": operations
// "GetCollection" (target the collection name), "Populate" and "SaveChanges"
// (target the collection name).
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "base/variant.h"
#include "platform/machine/machine.h"

namespace vestra::platform::complus {

using machine::Machine;

namespace errors {
// COMADMIN_E_OBJECTERRORS: "Errors occurred accessing one or more objects".
inline constexpr int32_t object_errors = static_cast<int32_t>(0x80110401);
// A collection name that has no place under this collection.
inline constexpr int32_t invalid_argument = static_cast<int32_t>(0x80070057);
}  // namespace errors

// ICatalogObject: named values; its Key and Name are values of its collection's
// key and name properties.
class CatalogObject {
public:
    CatalogObject(std::string_view collection, std::vector<std::pair<std::string, std::string>> values);

    // Empty for a name the object has no value of.
    base::Variant value(std::string_view name) const;
    // Raises invalid_argument for a property its collection does not have.
    void set_value(std::string_view name, const base::Variant& value);
    std::string key() const;
    std::string name() const;
    const std::vector<std::pair<std::string, std::string>>& values() const { return values_; }

private:
    std::string collection_;
    std::vector<std::pair<std::string, std::string>> values_;
};

// ICatalogCollection.
class Collection {
public:
    const std::string& name() const { return name_; }
    // GetCollection(name, key): "Roles" and "Components" of an application,
    // "UsersInRole" of a role, "RolesForComponent" of a component.
    Collection get_collection(std::string_view name, std::string_view key) const;
    // Reads the stored objects (the added ones not saved are dropped).
    void populate();
    // A new object, stored by save_changes.
    CatalogObject& add();
    // Stores the added objects in one transaction; the number stored.
    int save_changes();
    // The populated and added objects (references stay valid across add).
    const std::deque<CatalogObject>& items() const { return items_; }

private:
    friend class Catalog;
    Collection(Machine& machine, std::string name, std::vector<std::string> parents)
        : machine_(&machine), name_(std::move(name)), parents_(std::move(parents)) {}

    Machine* machine_;
    std::string name_;
    std::vector<std::string> parents_;  // keys from the application down
    std::deque<CatalogObject> items_;
    size_t saved_ = 0;  // items_ before this index are stored
};

class Catalog {
public:
    explicit Catalog(Machine& machine) : machine_(&machine) {}
    // Only "Applications".
    Collection get_collection(std::string_view name);

private:
    Machine* machine_;
};

}  // namespace vestra::platform::complus
