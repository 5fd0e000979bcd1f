/*
 * Keeps the COM+ catalog's five collections in tables of the machine's store. Every function reads
 * their shape from the Kind list: populate builds a SELECT from a kind's columns, and save_changes
 * builds an INSERT OR IGNORE from the same columns. A Collection carries the keys of the objects
 * above it in parents_, one per parent column, and binds them first in every query.
 * Catalog::get_collection creates the tables and is the only way in, to Applications; the other
 * collections are reached through Collection::get_collection. CatalogObject keeps every value as
 * text.
 */
#include "platform/complus/catalog.h"

#include <cstdio>

#include "base/error.h"
#include "platform/random/random.h"
#include "platform/wmi/syntax.h"

namespace vestra::platform::complus {

using ::vestra::platform::machine::fault_point;
namespace {

using wmi::syntax::same_name;

// One collection: its table, the keys of the objects above it, its properties
// (the first is the key) and what a save needs to find stored above it.
struct Kind {
    std::string_view name;
    std::string_view parent;
    std::string_view table;
    // Columns holding the parent keys, in the same order as Collection::parents_, so their count
    // equals the kind's depth below Applications.
    std::vector<std::string_view> parent_columns;
    std::vector<std::pair<std::string_view, std::string_view>> properties;  // name, column
    std::string_view name_property;
    // Parameters: the parent keys, then the first `checked_values` of the object's
    // values in property order.
    std::string_view parent_exists;
    // For RolesForComponent this is 1: the role's Name binds as ?3 after application and clsid, so
    // the role must exist in the component's application.
    size_t checked_values = 0;
};

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"Applications", "", "complus_applications", {}, {{"ID", "id"}, {"Name", "name"}}, "Name", ""},
        {"Roles", "Applications", "complus_roles", {"application"}, {{"Name", "name"}, {"Description", "description"}},
         "Name", "SELECT 1 FROM complus_applications WHERE id = ?1"},
        {"Components", "Applications", "complus_components", {"application"}, {{"CLSID", "clsid"}, {"ProgID", "progid"}},
         "ProgID", "SELECT 1 FROM complus_applications WHERE id = ?1"},
        {"UsersInRole", "Roles", "complus_role_users", {"application", "role"}, {{"User", "user"}}, "User",
         "SELECT 1 FROM complus_roles WHERE application = ?1 AND name = ?2"},
        {"RolesForComponent", "Components", "complus_component_roles", {"application", "clsid"}, {{"Name", "role"}},
         "Name",
         "SELECT 1 FROM complus_components c JOIN complus_roles r ON r.application = c.application "
         "WHERE c.application = ?1 AND c.clsid = ?2 AND r.name = ?3", 1},
    };
    return all;
}

// Matched with same_name. An unknown name throws invalid_argument, so callers use the returned
// reference unchecked.
const Kind& kind_of(std::string_view collection) {
    for (const Kind& kind : kinds())
        if (same_name(kind.name, collection)) return kind;
    throw base::Error(errors::invalid_argument, "no catalog collection named '" + std::string(collection) + "'");
}

// Called from Catalog::get_collection, the only source of a first Collection, so the tables exist
// before any populate or save.
void migrate(Machine& machine) {
    machine.store().migrate("complus", {
        "CREATE TABLE complus_applications (id TEXT PRIMARY KEY COLLATE NOCASE, name TEXT NOT NULL);"
        "CREATE TABLE complus_roles (application TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE,"
        " description TEXT NOT NULL, PRIMARY KEY (application, name));"
        "CREATE TABLE complus_components (application TEXT NOT NULL COLLATE NOCASE, clsid TEXT NOT NULL COLLATE NOCASE,"
        " progid TEXT NOT NULL, PRIMARY KEY (application, clsid));"
        "CREATE TABLE complus_role_users (application TEXT NOT NULL COLLATE NOCASE, role TEXT NOT NULL COLLATE NOCASE,"
        " user TEXT NOT NULL COLLATE NOCASE, PRIMARY KEY (application, role, user));"
        "CREATE TABLE complus_component_roles (application TEXT NOT NULL COLLATE NOCASE,"
        " clsid TEXT NOT NULL COLLATE NOCASE, role TEXT NOT NULL COLLATE NOCASE, PRIMARY KEY (application, clsid, role))",
    });
}

// A braced GUID of uppercase hex groups 8-4-4-4-12, each drawn uniformly below 2 to its bit width.
// Its 38 characters and the terminator fit in 40.
std::string new_guid() {
    char text[40];
    const auto part = [](uint64_t bound) { return static_cast<unsigned long long>(random::uniform_below(bound)); };
    std::snprintf(text, sizeof text, "{%08llX-%04llX-%04llX-%04llX-%012llX}", part(1ull << 32), part(1ull << 16),
                  part(1ull << 16), part(1ull << 16), part(1ull << 48));
    return text;
}

[[noreturn]] void object_errors(const std::string& why) {
    throw base::Error(errors::object_errors, "Errors occurred accessing one or more objects: " + why);
}

}  // namespace

CatalogObject::CatalogObject(std::string_view collection, std::vector<std::pair<std::string, std::string>> values)
    : collection_(collection), values_(std::move(values)) {}

// The first value whose name matches. When none does it returns an empty Variant, which key() and
// name() turn into text.
base::Variant CatalogObject::value(std::string_view name) const {
    for (const auto& [n, v] : values_)
        if (same_name(n, name)) return base::Variant(v);
    return {};
}

// The name must be one of the kind's properties. An existing value is overwritten in place;
// otherwise the value is appended under the property's own spelling. Values are kept as text.
void CatalogObject::set_value(std::string_view name, const base::Variant& value) {
    const Kind& kind = kind_of(collection_);
    for (const auto& [property, column] : kind.properties) {
        if (!same_name(property, name)) continue;
        for (auto& [n, v] : values_)
            if (same_name(n, name)) {
                v = base::to_text(value);
                return;
            }
        values_.emplace_back(property, base::to_text(value));
        return;
    }
    throw base::Error(errors::invalid_argument,
                      "the collection " + collection_ + " has no property '" + std::string(name) + "'");
}

// The kind's first property: ID of an application, CLSID of a component, Name of a role or of a
// component's role, User of a role member.
std::string CatalogObject::key() const { return base::to_text(value(kind_of(collection_).properties.front().first)); }

std::string CatalogObject::name() const { return base::to_text(value(kind_of(collection_).name_property)); }

Collection Catalog::get_collection(std::string_view name) {
    machine_->check_fault(fault_point("complus", "GetCollection"), name);
    migrate(*machine_);
    // Any other name, even a known kind such as Roles, is refused: those are reached only through
    // their parent, which fills parents_.
    if (!same_name(name, "Applications"))
        throw base::Error(errors::invalid_argument, "the catalog has no collection '" + std::string(name) + "'");
    return Collection(*machine_, "Applications", {});
}

Collection Collection::get_collection(std::string_view name, std::string_view key) const {
    machine_->check_fault(fault_point("complus", "GetCollection"), name);
    const Kind& kind = kind_of(name);
    // The requested kind must sit directly under this one. For example, from Roles, UsersInRole
    // passes, but RolesForComponent does not, since its parent is Components.
    if (!same_name(kind.parent, name_))
        throw base::Error(errors::invalid_argument,
                          "the collection " + name_ + " holds no collection '" + std::string(name) + "'");
    // The child's keys are this collection's keys plus `key`. Roles of application A holds {A},
    // and its UsersInRole for role R holds {A, R}, matching that kind's parent_columns.
    std::vector<std::string> parents = parents_;
    parents.emplace_back(key);
    return Collection(*machine_, std::string(kind.name), std::move(parents));
}

void Collection::populate() {
    machine_->check_fault(fault_point("complus", "Populate"), name_);
    const Kind& kind = kind_of(name_);
    // For Roles of application A this builds SELECT name, description FROM complus_roles WHERE 1
    // AND application = ? ORDER BY rowid, bound with A. WHERE 1 lets each parent column append the
    // same AND clause.
    std::string sql = "SELECT ";
    for (size_t i = 0; i < kind.properties.size(); ++i) sql += (i ? ", " : "") + std::string(kind.properties[i].second);
    sql += " FROM " + std::string(kind.table) + " WHERE 1";
    for (const std::string_view column : kind.parent_columns) sql += " AND " + std::string(column) + " = ?";
    sql += " ORDER BY rowid";
    auto query = machine_->store().prepare(sql);
    for (size_t i = 0; i < parents_.size(); ++i) query.bind(static_cast<int>(i + 1), parents_[i]);
    // Added objects that were never saved are discarded along with the old items.
    items_.clear();
    while (query.step()) {
        std::vector<std::pair<std::string, std::string>> values;
        for (size_t i = 0; i < kind.properties.size(); ++i)
            values.emplace_back(kind.properties[i].first, query.text(static_cast<int>(i)));
        items_.emplace_back(name_, std::move(values));
    }
    // Everything read counts as stored, so save_changes writes only objects added after this
    // point.
    saved_ = items_.size();
}

// The new object starts with no values. It is kept in a deque so the returned reference survives
// later adds.
CatalogObject& Collection::add() { return items_.emplace_back(name_, std::vector<std::pair<std::string, std::string>>{}); }

int Collection::save_changes() {
    machine_->check_fault(fault_point("complus", "SaveChanges"), name_);
    const Kind& kind = kind_of(name_);
    auto& store = machine_->store();
    // All inserts share one transaction. A throw before commit leaves saved_ unchanged, so the
    // unsaved objects stay pending.
    machine::Store::Transaction transaction(store);
    int stored = 0;
    for (size_t at = saved_; at < items_.size(); ++at) {
        CatalogObject& object = items_[at];
        // Only applications get a generated ID. For any other kind, an object without its key
        // value fails the whole save.
        if (kind.name == "Applications" && object.key().empty()) object.set_value("ID", new_guid());
        if (object.key().empty()) object_errors("an object of " + name_ + " has no " + std::string(kind.properties[0].first));
        std::vector<std::string> values;
        // Values are taken in property order; an unset property becomes empty text.
        for (const auto& [property, column] : kind.properties) values.push_back(base::to_text(object.value(property)));
        if (!kind.parent_exists.empty()) {
            auto check = store.prepare(kind.parent_exists);
            int index = 1;
            for (const std::string& key : parents_) check.bind(index++, key);
            // Parent keys bind first, then checked values. For UsersInRole that is ?1 application
            // and ?2 role, so a role added but not saved makes the save fail.
            for (size_t i = 0; i < kind.checked_values; ++i) check.bind(index++, values[i]);
            if (!check.step()) object_errors("what " + name_ + " belongs to is not in the catalog");
        }
        // For UsersInRole this builds INSERT OR IGNORE INTO complus_role_users (application, role,
        // user) VALUES (?, ?, ?). A row whose primary key is stored already is skipped and adds 0
        // to stored.
        std::string sql = "INSERT OR IGNORE INTO " + std::string(kind.table) + " (";
        std::string marks;
        for (const std::string_view column : kind.parent_columns) {
            sql += std::string(column) + ", ";
            marks += "?, ";
        }
        for (size_t i = 0; i < kind.properties.size(); ++i) {
            sql += (i ? ", " : "") + std::string(kind.properties[i].second);
            marks += i ? ", ?" : "?";
        }
        auto insert = store.prepare(sql + ") VALUES (" + marks + ")");
        int index = 1;
        for (const std::string& key : parents_) insert.bind(index++, key);
        for (const std::string& value : values) insert.bind(index++, value);
        insert.run();
        stored += store.changes();
    }
    transaction.commit();
    // Objects are marked stored only after the commit succeeds.
    saved_ = items_.size();
    return stored;
}

}  // namespace vestra::platform::complus
