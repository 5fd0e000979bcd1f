#pragma once
// The IIS metabase of the emulated machine, as ADSI shows it: nodes reached by
// "IIS://127.0.0.1/..." paths, typed properties, puts staged until set_info.
//
//   using namespace vestra::platform::metabase;
//   Node service = bind(machine, "IIS://127.0.0.1/W3SVC");         // raises when missing
//   Node site = service.create("IIsWebServer", "7");               // fails when 7 exists
//   site.put("ServerBindings", List{"1.2.3.4:80:a.example.com"});  // staged
//   site.put("MaxConnections", -1);                                // 32-bit number
//   site.put("ServerComment", "a网站");
//   site.set_info();                                               // stored now
//   Node root = site.create("IIsWebVirtualDir", "ROOT");
//   root.put("Path", "D:\\www\\a\\web");
//   root.app_create(true);                                         // an application
//   root.set_info();
//   std::string account = bind(machine, "IIS://127.0.0.1/w3svc/7").get("AnonymousUserName").text();
//   site.stop();  site.start();                                    // sites and pools
//   bind(machine, "IIS://127.0.0.1/W3SVC/AppPools/DefaultAppPool").recycle();
//   for (Node& pool : bind(machine, "IIS://127.0.0.1/W3SVC/AppPools").children()) ...
//   for (ChildRead& pool : bind(machine, ".../AppPools").children_with({"CPULimit"}))
//       pool.get(0);                                               // one query for all pools
//   service.first_free_number(1, 4294967295);                      // from the number index
//   IpSecurity sec = root.get("IPSecurity").ip_security();         // whole object
//   sec.grant_by_default = false; sec.ip_grant = {"10.0.0.1"};
//   root.put("IPSecurity", sec);
//   MimeMap map = root.get_ex("MimeMap").mime_map();               // empty when none
//   map.push_back({".abc", "text/plain"});
//   root.put_ex(kUpdate, "MimeMap", map);
//   service.remove("IIsWebServer", "7");                           // at once, with subtree
//   base::Variant v = to_variant(site.get("MaxBandwidth"));        // for a result
//   site.put("MaxBandwidth", value_of(caller_argument));           // from a caller's variant
//
// Names: services ("W3SVC", "MSFTPSVC"), node names, class names and property
// names match without regard to case. A path segment or child name that is empty,
// "." or ".." never binds and cannot be created. The host is "127.0.0.1" or
// "localhost".
//
// Every call raises base::Error on failure and first checks the fault rules of
// layer "metabase" with the call's name as operation ("Bind", "GetObject",
// "Create", "Delete", "Children", "Get", "Put", "GetEx", "PutEx", "SetInfo",
// "AppCreate", "Start", "Stop", "Recycle") and the node's path as target
// ("IIS://127.0.0.1/W3SVC/7/ROOT": the service name upper case, stored nodes in
// their stored case, a child named in a call as the call names it).
//
// Storage: the machine's store, one row per node (indexed by parent and name) and
// per stored property, so each call reads only the nodes and properties it touches.
// `create` reserves the name at once, visible to no bind: a second `create` of
// the same child, from this or another process, fails while the reservation
// lives; the first `set_info` stores the node, and a node released unsaved gives
// its name back. Puts are staged in the handle (its own `get` sees them) until
// `set_info` writes them in one transaction; other handles see them afterwards.
//
// Values a node has without a put of its own: see schema.h (which properties
// inherit from the parent nodes, and the defaults IIS gives a new node).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/variant.h"
#include "platform/machine/machine.h"

namespace vestra::platform::metabase {

using machine::Machine;

using List = std::vector<std::string>;

// The IPSecurity object: read, changed and put back whole.
struct IpSecurity {
    bool grant_by_default = true;
    List ip_deny;   // refused while grant_by_default
    List ip_grant;  // admitted while !grant_by_default
    bool operator==(const IpSecurity&) const = default;
};

// One "MimeMap" object.
struct MimeEntry {
    std::string extension;
    std::string mime_type;
    bool operator==(const MimeEntry&) const = default;
};
using MimeMap = std::vector<MimeEntry>;

// A property value: text, 32-bit number, boolean, list of texts, IPSecurity
// object or MimeMap list. A put is converted to the property's own type
// (schema.h): a decimal text to a number, a number to text, a single text to a
// one-entry list (the empty text to an empty list); a value that does not convert
// raises a type mismatch.
class Value {
public:
    using Data = std::variant<std::string, int32_t, bool, List, IpSecurity, MimeMap>;

    Value() = default;
    Value(std::string v) : data_(std::move(v)) {}
    Value(std::string_view v) : data_(std::string(v)) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(int32_t v) : data_(v) {}
    Value(bool v) : data_(v) {}
    Value(List v) : data_(std::move(v)) {}
    Value(IpSecurity v) : data_(std::move(v)) {}
    Value(MimeMap v) : data_(std::move(v)) {}

    const Data& data() const { return data_; }
    template <typename T>
    bool is() const { return std::holds_alternative<T>(data_); }

    // Readers; each raises a type mismatch when the value has no such form.
    std::string text() const;  // text; a number in decimal; a boolean "True"/"False"
    int32_t number() const;    // number; boolean (True = -1); decimal text
    bool boolean() const;      // boolean; number (not 0 = True); "True"/"False" (any case)
    List list() const;         // list; a text as a one-entry list (the empty text: none)
    const IpSecurity& ip_security() const;
    const MimeMap& mime_map() const;

    bool operator==(const Value&) const = default;

private:
    Data data_ = std::string();
};

// A caller's variant as a value: texts, numbers (whole numbers of 32 bits),
// booleans, Empty (the empty text) and arrays of texts. Raises a type mismatch.
Value value_of(const base::Variant& v);
// A value as a result variant: text, 32-bit number, boolean, array of texts.
// The IPSecurity and MimeMap objects have no variant form (type mismatch).
base::Variant to_variant(const Value& value);

// PutEx control codes.
inline constexpr int kClear = 1;
inline constexpr int kUpdate = 2;

// Raised errors (the numbers ADSI gives).
namespace errors {
inline constexpr int32_t path_not_found = static_cast<int32_t>(0x80070003);
inline constexpr int32_t already_exists = static_cast<int32_t>(0x800700B7);
inline constexpr int32_t bad_path = static_cast<int32_t>(0x80005000);
inline constexpr int32_t wrong_class = static_cast<int32_t>(0x80005004);
inline constexpr int32_t property_not_found = static_cast<int32_t>(0x8000500D);
inline constexpr int32_t cannot_convert = static_cast<int32_t>(0x8000500C);
inline constexpr int32_t not_supported = static_cast<int32_t>(0x80070032);
inline constexpr int32_t not_active = static_cast<int32_t>(0x80070426);
}  // namespace errors

class Node;
struct ChildRead;

// Holds the metabase for this process while it lives, so that a property read,
// changed and written back (an entry added to a list) is not interleaved with
// another process doing the same; other processes wait. Calls inside work as
// usual, and what their set_info stored stays stored when it ends.
class Exclusive {
public:
    explicit Exclusive(Machine& machine);
    ~Exclusive();
    Exclusive(const Exclusive&) = delete;
    Exclusive& operator=(const Exclusive&) = delete;

private:
    machine::Store::Transaction transaction_;
};

// Binds a path: "IIS://127.0.0.1/W3SVC", ".../W3SVC/7/ROOT", ".../MSFTPSVC/1/ROOT".
// Raises path_not_found when a node on the way is missing, bad_path for a path
// that is not of this form.
Node bind(Machine& machine, std::string_view path);

// A handle on one node. Copies share the node's staged puts (as references to one
// ADSI object do); the last copy released drops a node never saved. A node must
// not outlive its machine.
class Node {
public:
    Node() = default;  // no node: every call raises

    const std::string& name() const;        // "7", "ROOT", "W3SVC"
    const std::string& class_name() const;  // "IIsWebServer", ...
    std::string path() const;               // "IIS://127.0.0.1/W3SVC/7/ROOT"
    bool stored() const;                    // false between create and the first set_info

    // The stored child of that class and name (a relative path "a/b" goes down);
    // raises path_not_found when missing, wrong_class when of another class.
    Node get_object(std::string_view class_name, std::string_view name);
    // A new child (raises already_exists when it exists or is being created).
    // Allowed on a node not saved yet; its own set_info needs the parent stored.
    Node create(std::string_view class_name, std::string_view name);
    // ADSI's Delete: removes the stored child with its whole subtree, at once.
    void remove(std::string_view class_name, std::string_view name);
    // Stored children in creation order.
    std::vector<Node> children();
    // The first number from `from` up to `largest` that no stored child has as
    // its name (decimal digits, no leading zero); nullopt when all are taken.
    // Found by two index lookups, however many numbers are taken. Fault rules as
    // children().
    std::optional<uint64_t> first_free_number(uint64_t from, uint64_t largest);

    // The property: this handle's staged put, else the stored value, else (for an
    // inheriting property) the nearest parent's, else the default; raises
    // property_not_found when there is none.
    Value get(std::string_view property);
    // Stages a put (converted to the property's type) until set_info.
    void put(std::string_view property, const Value& value);
    // As get, always in list form (a list property, MimeMap, or a one-entry list).
    Value get_ex(std::string_view property);
    // kUpdate: as put; kClear: the property goes back to its inherited or default value.
    void put_ex(int control, std::string_view property, const Value& value);
    // Stores the node (first time) and its staged puts in one transaction.
    void set_info();

    // Makes a folder node (IIsWebVirtualDir, IIsWebDirectory) an application;
    // staged like a put (AppRoot, AppIsolated). Repeatable.
    void app_create(bool in_process);
    // Sites (ServerState 2 started / 4 stopped) and pools (AppPoolState 2 / 4);
    // at once, on stored nodes. recycle: pools only, not when stopped.
    void start();
    void stop();
    void recycle();

    // The node's own stored properties, by name (for listings).
    std::vector<std::pair<std::string, Value>> own_properties();
    // Stored children in creation order with the named properties of each, all
    // read in one go (for listings of many nodes); as children() for faults.
    std::vector<ChildRead> children_with(const std::vector<std::string_view>& properties);

    struct State;

private:
    explicit Node(std::shared_ptr<State> state);
    friend Node bind(Machine& machine, std::string_view path);
    friend struct ChildRead;
    std::shared_ptr<State> state_;
};

// A child read by children_with.
struct ChildRead {
    Node node;
    // The index-th property asked for, as node.get gave it at the time of the
    // read; the fault rules of "Get" are those of this call.
    Value get(size_t index) const;

    // As read, still encoded: a value that cannot be decoded fails its own get only.
    struct Stored {
        int kind;
        std::string text;
    };
    // Shared by the children of one read.
    struct Common {
        std::vector<std::string> names;
        std::vector<std::optional<Stored>> from_above;  // inherited from the parent and above
    };
    std::shared_ptr<const Common> common;
    std::vector<std::pair<size_t, Stored>> own;  // stored on the child, by index of the name
};

}  // namespace vestra::platform::metabase
