// Nodes over the store: binding by path, children, staged properties, SetInfo.
#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "base/error.h"
#include "base/ascii.h"
#include "base/fields.h"
#include "platform/metabase/codec.h"
#include "platform/metabase/creator.h"
#include "platform/metabase/metabase.h"
#include "platform/metabase/schema.h"
#include "platform/metabase/tables.h"

namespace vestra::platform::metabase {

using ::vestra::platform::machine::fault_point;
using ::vestra::platform::machine::FaultPoint;

// The state behind a Node handle. All copies of a Node share it through shared_ptr. It is stored
// once its row has no owner; until then it owns a reserved row that its destructor deletes.
struct Node::State {
    Machine* machine = nullptr;
    int64_t id = 0;
    std::string name;
    std::string class_name;
    std::string path;
    // Nodes made by bind, get_object and the child listings start out stored; only create clears
    // this flag.
    bool stored = true;
    // An unsaved child keeps its unsaved parent (and so the parent's reservation).
    std::shared_ptr<State> parent;
    // Puts not yet saved, in the order first put; nullopt: cleared by PutEx.
    std::vector<std::pair<std::string, std::optional<Value>>> staged;

    // Copying is forbidden because each copy's destructor would delete the same reservation; Node
    // copies share one State instead.
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State();
};

namespace {

using machine::Store;
// Every path built here starts with this prefix, and app_create strips it off again.
constexpr std::string_view kHostPrefix = "IIS://127.0.0.1/";

using base::equal_ignoring_case;

[[noreturn]] void fail(int32_t number, std::string description) { throw base::Error(number, std::move(description)); }

// The node classes, as IIS spells them; a class named in any case is stored so.
std::optional<std::string_view> known_class(std::string_view name) {
    // When a class name matches one of these in any case, the spelling from this table is stored.
    static constexpr std::array<std::string_view, 12> classes = {
        "IIsComputer", "IIsWebService", "IIsWebServer", "IIsWebVirtualDir", "IIsWebDirectory", "IIsFilters",
        "IIsFilter", "IIsApplicationPools", "IIsApplicationPool", "IIsFtpService", "IIsFtpServer", "IIsFtpVirtualDir",
    };
    for (std::string_view c : classes)
        if (equal_ignoring_case(c, name)) return c;
    return std::nullopt;
}

// Applied to every path segment and new name. A NUL byte is refused as well.
bool valid_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('\0') == std::string_view::npos;
}

struct Row {
    int64_t id;
    std::string name;
    std::string class_name;
};

// owner IS NULL leaves out reservations, so an unsaved node cannot be walked through or bound.
std::optional<Row> stored_child(Store& store, int64_t parent, std::string_view name) {
    auto q = store.prepare("SELECT id, name, class FROM metabase_nodes WHERE parent = ? AND name = ? AND owner IS NULL");
    q.bind(1, parent).bind(2, name);
    if (!q.step()) return std::nullopt;
    return Row{q.integer(0), q.text(1), q.text(2)};
}

// Walks `segments` down from `start`; `path` grows by each segment, in its
// stored case while found, as given after. Returns the last row, or nullopt.
std::optional<Row> walk(Store& store, int64_t start, const std::vector<std::string_view>& segments,
                        std::string& path) {
    // After the first segment that is missing or invalid, found stays false. The remaining
    // segments are appended to the path as given, so the fault target still names the whole path
    // even though nullopt is returned.
    std::optional<Row> row;
    int64_t at = start;
    bool found = true;
    for (std::string_view segment : segments) {
        // Adds a separator unless the path already ends in '/', as the bare host prefix does.
        if (!path.empty() && path.back() != '/') path += '/';
        if (found && valid_name(segment) && (row = stored_child(store, at, segment))) {
            path += row->name;
            at = row->id;
        } else {
            found = false;
            path += segment;
        }
    }
    return found ? row : std::nullopt;
}

bool all_valid(const std::vector<std::string_view>& segments) {
    return std::all_of(segments.begin(), segments.end(), valid_name);
}

// A default-constructed Node has no state, so every call on it raises path_not_found.
Node::State& need(const std::shared_ptr<Node::State>& state) {
    if (!state) fail(errors::path_not_found, "metabase: no node bound");
    return *state;
}

// The canonical spelling of a property: the table's, else as first given.
std::string property_name(std::string_view name) {
    const Property* p = find_property(name);
    return p ? std::string(p->name) : std::string(name);
}

// With stored_only false a reserved row also counts, which lets create build a child under a
// parent that is not saved yet.
bool row_exists(Store& store, int64_t id, bool stored_only) {
    auto q = store.prepare(stored_only ? "SELECT 1 FROM metabase_nodes WHERE id = ? AND owner IS NULL"
                                       : "SELECT 1 FROM metabase_nodes WHERE id = ?");
    q.bind(1, id);
    return q.step();
}

// An upsert. On conflict the name is rewritten too, so the stored spelling follows the latest
// write.
void write_property(Store& store, int64_t node, std::string_view name, const Value& value) {
    store
        .prepare("INSERT INTO metabase_properties(node, name, kind, value) VALUES(?, ?, ?, ?)"
                 " ON CONFLICT(node, name) DO UPDATE SET name = excluded.name, kind = excluded.kind,"
                 " value = excluded.value")
        .bind(1, node)
        .bind(2, name)
        .bind(3, static_cast<int64_t>(kind_of(value)))
        .bind(4, encode(value))
        .run();
}

// Only the node's own row is read; an inheriting property never comes through here.
std::optional<Value> own_value(Store& store, int64_t node, std::string_view name) {
    auto q = store.prepare("SELECT kind, value FROM metabase_properties WHERE node = ? AND name = ?");
    q.bind(1, node).bind(2, name);
    if (!q.step()) return std::nullopt;
    return decode(static_cast<Kind>(q.integer(0)), q.text(1));
}

// The stored value nearest to the node: its own (depth 0, unless `min_depth`
// skips it) or its parents'.
std::optional<ChildRead::Stored> inherited_stored(Store& store, int64_t node, std::string_view name, int min_depth) {
    // up lists the node (depth 0), its parent (depth 1) and so on toward the root, at most 65
    // levels. Rows below min_depth are skipped, and the smallest remaining depth wins, so
    // min_depth 1 skips the node's own value and returns the nearest ancestor's.
    auto q = store.prepare(
        "WITH RECURSIVE up(id, depth) AS (SELECT ?1, 0 UNION ALL"
        " SELECT n.parent, up.depth + 1 FROM metabase_nodes n JOIN up ON n.id = up.id"
        " WHERE n.parent IS NOT NULL AND up.depth < 64)"
        " SELECT p.kind, p.value FROM up JOIN metabase_properties p ON p.node = up.id AND p.name = ?2"
        " WHERE up.depth >= ?3 ORDER BY up.depth LIMIT 1");
    q.bind(1, node).bind(2, name).bind(3, int64_t{min_depth});
    if (!q.step()) return std::nullopt;
    return ChildRead::Stored{static_cast<int>(q.integer(0)), q.text(1)};
}

std::optional<Value> inherited_value(Store& store, int64_t node, std::string_view name, int min_depth) {
    const auto stored = inherited_stored(store, node, name, min_depth);
    if (!stored) return std::nullopt;
    return decode(static_cast<Kind>(stored->kind), stored->text);
}

// What a node without a stored value of its own or its parents' reads.
Value unstored(const Node::State& s, const Property* property, std::string_view name) {
    // KeyType always reads as the node's class, whether or not the property table has an entry for
    // it.
    if (equal_ignoring_case(name, "KeyType")) return Value(s.class_name);
    if (property && property->fallback) return *property->fallback;
    fail(errors::property_not_found, "metabase: " + s.path + " has no property " + std::string(name));
}

// The order is the staged put, then the stored value (the nearest one up the tree for an
// inheriting property), then unstored. A put cleared by PutEx sets min_depth 1, so the node's own
// stored row is passed over.
Value read(Node::State& s, std::string_view name) {
    const Property* property = find_property(name);
    int min_depth = 0;
    auto staged = std::find_if(s.staged.begin(), s.staged.end(), [&](auto& p) { return equal_ignoring_case(p.first, name); });
    if (staged != s.staged.end()) {
        if (staged->second) return *staged->second;
        min_depth = 1;  // cleared: what the parents give
    }
    auto& store = metabase_store(*s.machine);
    if (property && property->inherits) {
        if (auto v = inherited_value(store, s.id, name, min_depth)) return *v;
    } else if (min_depth == 0) {  // a cleared own property falls back to the default
        if (auto v = own_value(store, s.id, name)) return *v;
    }
    return unstored(s, property, name);
}

// Keeps one entry per property regardless of case. A repeat put replaces the value in place, so
// the first put's position and canonical spelling stay.
void stage(Node::State& s, std::string_view name, std::optional<Value> value) {
    auto it = std::find_if(s.staged.begin(), s.staged.end(), [&](auto& p) { return equal_ignoring_case(p.first, name); });
    if (it == s.staged.end()) s.staged.emplace_back(property_name(name), std::move(value));
    else it->second = std::move(value);
}

void check(Node::State& s, FaultPoint point) { s.machine->check_fault(point, s.path); }

// Start, Stop: the state property of a site or pool, written at once.
void set_run_state(Node::State& s, FaultPoint point, int32_t state) {
    // Fault rules are checked before the class and stored checks, so a fault rule can fail the
    // call even for a class that does not support it.
    check(s, point);
    std::string_view property;
    if (equal_ignoring_case(s.class_name, "IIsWebServer") || equal_ignoring_case(s.class_name, "IIsFtpServer")) property = "ServerState";
    else if (equal_ignoring_case(s.class_name, "IIsApplicationPool")) property = "AppPoolState";
    else fail(errors::not_supported, "metabase: " + std::string(point.operation()) + " is not supported by " + s.class_name);
    auto& store = metabase_store(*s.machine);
    // The node must be saved and its row still present; it might have been removed through another
    // handle.
    if (!s.stored || !row_exists(store, s.id, true)) fail(errors::path_not_found, "metabase: " + s.path + " is not stored");
    // Written at once, outside any transaction and without touching staged puts, so a later get
    // sees the new state unless a put of the same property is staged.
    write_property(store, s.id, property, Value(state));
}

// A handle on a stored child found by a listing; its path is the parent's path plus the stored
// name.
std::shared_ptr<Node::State> child_state(const Node::State& parent, int64_t id, std::string name,
                                         std::string class_name) {
    auto child = std::make_shared<Node::State>();
    child->machine = parent.machine;
    child->id = id;
    child->path = parent.path + "/" + name;
    child->name = std::move(name);
    child->class_name = std::move(class_name);
    return child;
}

}  // namespace

// Only an unsaved node deletes anything. The owner match makes sure only this process's own
// reservation is removed, never a row that has since been stored or taken over.
Node::State::~State() {
    if (stored || !machine) return;
    try {
        metabase_store(*machine)
            .prepare("DELETE FROM metabase_nodes WHERE id = ? AND owner = ?")
            .bind(1, id)
            .bind(2, this_creator())
            .run();
    } catch (...) {
        // A reservation that cannot be dropped now is taken over once this process has ended.
    }
}

Node::Node(std::shared_ptr<State> state) : state_(std::move(state)) {}

// All the lookups of one bind happen inside one Store::Reading.
Node bind(Machine& machine, std::string_view path) {
    auto& store = metabase_store(machine);
    machine::Store::Reading reading(store);
    const bool iis = path.size() >= 6 && equal_ignoring_case(path.substr(0, 6), "IIS://");
    const std::string_view rest = iis ? path.substr(6) : std::string_view();
    const size_t slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    if (!iis || slash == std::string_view::npos || !(host == "127.0.0.1" || equal_ignoring_case(host, "localhost"))) {
        // Fault rules see the path exactly as the caller gave it, because no canonical form can be
        // built.
        machine.check_fault(fault_point("metabase", "Bind"), path);
        fail(errors::bad_path, "metabase: not a metabase path: " + std::string(path));
    }
    // Invalid segments are still walked, so the fault check sees the fullest target; bad_path
    // comes only after that check.
    const auto segments = base::split_fields(rest.substr(slash + 1), '/');
    std::string target(kHostPrefix);
    const auto row = walk(store, kRootId, segments, target);
    machine.check_fault(fault_point("metabase", "Bind"), target);
    if (!all_valid(segments)) fail(errors::bad_path, "metabase: bad path " + std::string(path));
    if (!row) fail(errors::path_not_found, "metabase: path not found: " + std::string(path));
    auto state = std::make_shared<Node::State>();
    state->machine = &machine;
    state->id = row->id;
    state->name = row->name;
    state->class_name = row->class_name;
    state->path = std::move(target);
    return Node(std::move(state));
}

const std::string& Node::name() const { return need(state_).name; }
const std::string& Node::class_name() const { return need(state_).class_name; }
std::string Node::path() const { return need(state_).path; }
bool Node::stored() const { return need(state_).stored; }

// The name may be a relative path. It is walked down from this node and only stored nodes are
// found, so asking for a child that is only reserved gives path_not_found.
Node Node::get_object(std::string_view class_name, std::string_view name) {
    State& s = need(state_);
    auto& store = metabase_store(*s.machine);
    machine::Store::Reading reading(store);
    const auto segments = base::split_fields(name, '/');
    std::string target = s.path;
    const auto row = walk(store, s.id, segments, target);
    s.machine->check_fault(fault_point("metabase", "GetObject"), target);
    if (!all_valid(segments)) fail(errors::bad_path, "metabase: bad name " + std::string(name));
    if (!row) fail(errors::path_not_found, "metabase: path not found: " + target);
    if (!equal_ignoring_case(row->class_name, class_name))
        fail(errors::wrong_class, "metabase: " + target + " is of class " + row->class_name);
    auto child = std::make_shared<State>();
    child->machine = s.machine;
    child->id = row->id;
    child->name = row->name;
    child->class_name = row->class_name;
    child->path = std::move(target);
    return Node(std::move(child));
}

// Only the last segment is the new name. Any segments before it must lead through stored nodes
// below this node.
Node Node::create(std::string_view class_name, std::string_view name) {
    State& s = need(state_);
    auto& store = metabase_store(*s.machine);
    auto segments = base::split_fields(name, '/');
    const std::string_view last = segments.back();
    segments.pop_back();
    std::string target = s.path;
    // Without intermediate segments the parent is this node itself, which may still be unsaved.
    const auto above = segments.empty() ? std::optional<Row>() : walk(store, s.id, segments, target);
    target += "/";
    target += last;
    s.machine->check_fault(fault_point("metabase", "Create"), target);
    const auto cls = known_class(class_name);
    if (!cls) fail(errors::wrong_class, "metabase: unknown class " + std::string(class_name));
    if (!all_valid(segments) || !valid_name(last)) fail(errors::bad_path, "metabase: bad name " + std::string(name));
    // A missing intermediate node is reported only after the fault check, the class check and the
    // name checks.
    if (!segments.empty() && !above) fail(errors::path_not_found, "metabase: path not found: " + target);
    const int64_t parent = above ? above->id : s.id;

    // Checking for the name, dropping a stale reservation and inserting the new row happen in one
    // transaction, so two processes cannot both reserve the same child.
    machine::Store::Transaction tx(store);
    // Reserved rows count, which lets a child be created under an unsaved parent; a parent removed
    // meanwhile raises.
    if (!row_exists(store, parent, false)) fail(errors::path_not_found, "metabase: path not found: " + s.path);
    // Unlike the stored lookups, this query also sees reservations, because a reserved name is
    // taken too.
    auto existing = store.prepare("SELECT id, owner FROM metabase_nodes WHERE parent = ? AND name = ?");
    existing.bind(1, parent).bind(2, last);
    if (existing.step()) {
        // A name reserved by a process that has ended is free again.
        if (existing.is_null(1) || creator_alive(existing.text(1)))
            fail(errors::already_exists, "metabase: " + target + " already exists");
        store.prepare("DELETE FROM metabase_nodes WHERE id = ?").bind(1, existing.integer(0)).run();
    }
    store.prepare("INSERT INTO metabase_nodes(parent, name, class, owner) VALUES(?, ?, ?, ?)")
        .bind(1, parent)
        .bind(2, last)
        .bind(3, *cls)
        .bind(4, this_creator())
        .run();
    auto child = std::make_shared<State>();
    child->machine = s.machine;
    // Read before commit, while the insert is still the connection's latest.
    child->id = store.last_insert_id();
    tx.commit();
    child->name = std::string(last);
    child->class_name = std::string(*cls);
    child->path = std::move(target);
    child->stored = false;
    // The unsaved parent is kept alive only when the child sits directly under this handle. Its
    // reservation then lasts until the child is saved. A child under walked segments has stored
    // nodes above it.
    if (!above) child->parent = state_;
    return Node(std::move(child));
}

// Only stored children can be found by the walk, so a reservation cannot be removed this way. The
// delete is a single statement with no transaction of its own.
void Node::remove(std::string_view class_name, std::string_view name) {
    State& s = need(state_);
    auto& store = metabase_store(*s.machine);
    const auto segments = base::split_fields(name, '/');
    std::string target = s.path;
    const auto row = walk(store, s.id, segments, target);
    s.machine->check_fault(fault_point("metabase", "Delete"), target);
    if (!all_valid(segments)) fail(errors::bad_path, "metabase: bad name " + std::string(name));
    if (!row) fail(errors::path_not_found, "metabase: path not found: " + target);
    if (!equal_ignoring_case(row->class_name, class_name))
        fail(errors::wrong_class, "metabase: " + target + " is of class " + row->class_name);
    store.prepare("DELETE FROM metabase_nodes WHERE id = ?").bind(1, row->id).run();
}

std::vector<Node> Node::children() {
    State& s = need(state_);
    auto& store = metabase_store(*s.machine);
    machine::Store::Reading reading(store);
    check(s, fault_point("metabase", "Children"));
    // Ordering by id gives creation order; unsaved children are left out.
    auto q = store.prepare("SELECT id, name, class FROM metabase_nodes WHERE parent = ? AND owner IS NULL ORDER BY id");
    q.bind(1, s.id);
    std::vector<Node> nodes;
    while (q.step()) nodes.push_back(Node(child_state(s, q.integer(0), q.text(1), q.text(2))));
    return nodes;
}

// The answer uses two lookups: one asks whether `from` is taken, and one finds the end of the run
// of taken numbers that holds it. With children 1, 2, 3 and 5 and from 2, the run end is 3, so the
// answer is 4. Checking the range before the lookups lets from > largest return nullopt with no
// query.
std::optional<uint64_t> Node::first_free_number(uint64_t from, uint64_t largest) {
    State& s = need(state_);
    auto& store = metabase_store(*s.machine);
    machine::Store::Reading reading(store);
    check(s, fault_point("metabase", "Children"));
    if (from > largest) return std::nullopt;
    // Store integers are signed 64-bit, so a larger `from` is capped at INT64_MAX.
    const auto start = static_cast<int64_t>(std::min<uint64_t>(from, INT64_MAX));
    auto taken = store.prepare("SELECT 1 FROM metabase_nodes WHERE parent = ? AND " + std::string(kNumberedChild) +
                               " AND " + std::string(kChildNumber) + " = ?");
    taken.bind(1, s.id).bind(2, start);
    if (!taken.step()) return from;
    // `from` is taken: the run of taken numbers it lies in ends at the first run end from there.
    auto end = store.prepare(
        "SELECT number FROM metabase_run_ends WHERE parent = ? AND number >= ? ORDER BY number LIMIT 1");
    end.bind(1, s.id).bind(2, start);
    // A taken number always has a run end at or above it, so none at all means the store's index
    // is inconsistent.
    if (!end.step()) fail(base::errors::unspecified, "metabase: no run end from " + std::to_string(from));
    const auto free = static_cast<uint64_t>(end.integer(0)) + 1;
    // The free number past the run may lie beyond `largest` even though `from` itself did not.
    if (free > largest) return std::nullopt;
    return free;
}

// A single query reads every stored child together with those of its own rows whose names are in
// the list. Inherited values are looked up once for this node and shared by all children through
// Common.
std::vector<ChildRead> Node::children_with(const std::vector<std::string_view>& properties) {
    State& s = need(state_);
    auto& store = metabase_store(*s.machine);
    machine::Store::Reading reading(store);
    check(s, fault_point("metabase", "Children"));
    auto common = std::make_shared<ChildRead::Common>();
    common->names.assign(properties.begin(), properties.end());
    // What an inheriting property a child lacks takes from this node and above.
    common->from_above.resize(properties.size());
    // Only inheriting properties get a value from above; depth 0 here is this node, which is each
    // child's parent.
    for (size_t i = 0; i < properties.size(); ++i)
        if (const Property* p = find_property(properties[i]); p && p->inherits)
            common->from_above[i] = inherited_stored(store, s.id, properties[i], 0);
    // The LEFT JOIN gives one row per child and matching property, or a single row with NULL
    // property columns for a child that has none of them. Ordering by n.id keeps each child's rows
    // together.
    std::string sql =
        "SELECT n.id, n.name, n.class, p.name, p.kind, p.value FROM metabase_nodes n"
        " LEFT JOIN metabase_properties p ON p.node = n.id AND p.name IN (";
    for (size_t i = 0; i < properties.size(); ++i) sql += i ? ",?" : "?";
    // With no properties the list reads IN (NULL), which matches nothing, so each child appears
    // once with no properties.
    sql += properties.empty() ? "NULL" : "";
    sql += ") WHERE n.parent = ? AND n.owner IS NULL ORDER BY n.id";
    auto q = store.prepare(sql);
    for (size_t i = 0; i < properties.size(); ++i) q.bind(static_cast<int>(i + 1), properties[i]);
    q.bind(static_cast<int>(properties.size() + 1), s.id);
    std::vector<ChildRead> read;
    int64_t last = 0;
    while (q.step()) {
        // A change of id starts the next child, carrying the same shared Common.
        if (read.empty() || last != q.integer(0)) {
            last = q.integer(0);
            read.push_back({Node(child_state(s, last, q.text(1), q.text(2))), common, {}});
        }
        if (q.is_null(3)) continue;
        const std::string name = q.text(3);
        // Compared case-insensitively against every requested name, so a property asked for twice
        // is filled at both indexes.
        for (size_t i = 0; i < properties.size(); ++i)
            if (equal_ignoring_case(properties[i], name))
                read.back().own.emplace_back(i, ChildRead::Stored{static_cast<int>(q.integer(4)), q.text(5)});
    }
    return read;
}

// Uses only what children_with read: the child's own value, then the shared one from above, then
// the fallback. Decoding happens here, so a damaged value fails only this get.
Value ChildRead::get(size_t index) const {
    Node::State& s = need(node.state_);
    check(s, fault_point("metabase", "Get"));
    const std::string& name = common->names.at(index);
    auto stored = std::find_if(own.begin(), own.end(), [&](const auto& o) { return o.first == index; });
    const auto& above = common->from_above.at(index);
    const Stored* value = stored != own.end() ? &stored->second : above ? &*above : nullptr;
    if (value) return decode(static_cast<Kind>(value->kind), value->text);
    return unstored(s, find_property(name), name);
}

// A read is one statement, and the look at the fault rules costs no query while
// the store is unchanged: no transaction of its own.
Value Node::get(std::string_view property) {
    // Staged puts of this handle are seen first, through read.
    State& s = need(state_);
    check(s, fault_point("metabase", "Get"));
    return read(s, property);
}

void Node::put(std::string_view property, const Value& value) {
    State& s = need(state_);
    check(s, fault_point("metabase", "Put"));
    const Property* known = find_property(property);
    // Known properties are converted now, so a type mismatch raises at the put; an unknown
    // property is staged as given.
    stage(s, property, known ? convert(value, known->kind) : value);
}

Value Node::get_ex(std::string_view property) {
    State& s = need(state_);
    check(s, fault_point("metabase", "GetEx"));
    Value v = read(s, property);
    // List, MimeMap and IPSecurity values come back as they are; any other value becomes a
    // one-entry list of its text.
    if (v.is<List>() || v.is<MimeMap>() || v.is<IpSecurity>()) return v;
    return Value(List{v.text()});
}

void Node::put_ex(int control, std::string_view property, const Value& value) {
    State& s = need(state_);
    check(s, fault_point("metabase", "PutEx"));
    // Clearing stages nullopt and ignores the value; set_info then deletes the stored row.
    if (control == kClear) {
        stage(s, property, std::nullopt);
        return;
    }
    if (control != kUpdate) fail(errors::not_supported, "metabase: PutEx control code " + std::to_string(control));
    const Property* known = find_property(property);
    stage(s, property, known ? convert(value, known->kind) : value);
}

void Node::set_info() {
    State& s = need(state_);
    check(s, fault_point("metabase", "SetInfo"));
    auto& store = metabase_store(*s.machine);
    // Storing the node and all of its staged puts happens in one transaction, so either all of it
    // lands or none.
    machine::Store::Transaction tx(store);
    // The join requires the row to still be owned by this process and its parent to be stored. A
    // reservation that another process has taken over, or a parent that is still unsaved, both
    // raise path_not_found.
    if (!s.stored) {
        // The reserved row becomes a stored node, under a stored parent only.
        auto q = store.prepare(
            "SELECT p.owner IS NULL FROM metabase_nodes n JOIN metabase_nodes p ON p.id = n.parent"
            " WHERE n.id = ? AND n.owner = ?");
        q.bind(1, s.id).bind(2, this_creator());
        if (!q.step() || q.integer(0) == 0)
            fail(errors::path_not_found, "metabase: the parent of " + s.path + " is not stored");
        store.prepare("UPDATE metabase_nodes SET owner = NULL WHERE id = ?").bind(1, s.id).run();
    } else if (!row_exists(store, s.id, true)) {
        fail(errors::path_not_found, "metabase: path not found: " + s.path);
    }
    // Writes go in the order properties were first staged; a nullopt entry deletes the stored row.
    for (const auto& [name, value] : s.staged) {
        if (value) write_property(store, s.id, name, *value);
        else store.prepare("DELETE FROM metabase_properties WHERE node = ? AND name = ?").bind(1, s.id).bind(2, name).run();
    }
    // The handle changes only after the commit succeeds, so after a failure it is still unsaved
    // with its puts staged, and set_info can be called again. Releasing the parent lets its
    // reservation go once no other handle holds it.
    tx.commit();
    s.stored = true;
    s.parent.reset();
    s.staged.clear();
}

void Node::app_create(bool in_process) {
    State& s = need(state_);
    check(s, fault_point("metabase", "AppCreate"));
    if (!equal_ignoring_case(s.class_name, "IIsWebVirtualDir") && !equal_ignoring_case(s.class_name, "IIsWebDirectory"))
        fail(errors::not_supported, "metabase: AppCreate is not supported by " + s.class_name);
    // "/LM/W3SVC/7/ROOT": the node's path as IIS names an application.
    stage(s, "AppRoot", Value("/LM/" + s.path.substr(kHostPrefix.size())));
    // In process gives AppIsolated 0; otherwise 1.
    stage(s, "AppIsolated", Value(int32_t{in_process ? 0 : 1}));
}

// 2 is the started state and 4 the stopped state, for both sites and pools.
void Node::start() { set_run_state(need(state_), fault_point("metabase", "Start"), 2); }
void Node::stop() { set_run_state(need(state_), fault_point("metabase", "Stop"), 4); }

void Node::recycle() {
    State& s = need(state_);
    check(s, fault_point("metabase", "Recycle"));
    if (!equal_ignoring_case(s.class_name, "IIsApplicationPool"))
        fail(errors::not_supported, "metabase: Recycle is not supported by " + s.class_name);
    auto& store = metabase_store(*s.machine);
    if (!s.stored || !row_exists(store, s.id, true)) fail(errors::path_not_found, "metabase: " + s.path + " is not stored");
    // The state is read as get would read it, staged puts included. Recycling a running pool
    // changes nothing in the store.
    if (read(s, "AppPoolState").number() == 4) fail(errors::not_active, "metabase: the pool " + s.name + " is stopped");
}

std::vector<std::pair<std::string, Value>> Node::own_properties() {
    State& s = need(state_);
    auto& store = metabase_store(*s.machine);
    machine::Store::Reading reading(store);
    check(s, fault_point("metabase", "Get"));
    // Sorted by name without regard to case. Inherited values and defaults are not listed, only
    // rows stored on this node.
    auto q = store.prepare("SELECT name, kind, value FROM metabase_properties WHERE node = ? ORDER BY name COLLATE NOCASE");
    q.bind(1, s.id);
    std::vector<std::pair<std::string, Value>> all;
    while (q.step()) all.emplace_back(q.text(0), decode(static_cast<Kind>(q.integer(1)), q.text(2)));
    return all;
}

}  // namespace vestra::platform::metabase
