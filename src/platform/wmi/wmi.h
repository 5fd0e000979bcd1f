#pragma once
// A small WMI over the emulated machine: monikers, InstancesOf, simple WQL,
// object paths, methods, and a registry of class providers.
//
// Using it:
//   auto wmi = wmi::connect(machine, "winmgmts:{impersonationLevel=impersonate}");
//   for (const wmi::InstancePtr& os : wmi.instances_of("Win32_OperatingSystem"))
//       caption = base::to_text(os->get("Caption"));
//   wmi.exec_query("Select Name from Win32_Service Where Started = TRUE");
//   wmi.exec_query("Associators of {Win32_Directory.Name='c:\\www'} "
//                  "Where AssocClass = Win32_Subdirectory ResultRole = PartComponent");
//   auto sd = wmi.exec_method("Win32_LogicalFileSecuritySetting.Path='c:\\www'",
//                             "GetSecurityDescriptor");
//   auto file = wmi::get_object(machine, "winmgmts:Win32_LogicalFileSecuritySetting.Path='c:\\www'");
//
// Adding a class: write a function returning its Provider in your own file
// (see operating_system.cpp) and add it to the list in providers.cpp. Providers
// raise base::Error on failure (wmi::errors below); they check the fault rules
// of layer "wmi" themselves where a test needs them to fail.
//
// The layer itself checks fault rules of layer "wmi": operation "connect" (target:
// the moniker), "query" (target: the class name), "method" (target: "Class.Method"),
// "Put_" (target: the object path).
// Errors are raised as base::Error with WMI's numbers; nothing here returns a
// silent empty result for a class or namespace that does not exist.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/variant.h"
#include "com/object.h"
#include "platform/machine/machine.h"

namespace vestra::platform::wmi {

using base::Variant;
using machine::Machine;

namespace errors {
inline constexpr int32_t not_found = static_cast<int32_t>(0x80041002);
inline constexpr int32_t invalid_parameter = static_cast<int32_t>(0x80041008);
inline constexpr int32_t not_supported = static_cast<int32_t>(0x8004100C);
inline constexpr int32_t invalid_namespace = static_cast<int32_t>(0x8004100E);
inline constexpr int32_t invalid_class = static_cast<int32_t>(0x80041010);
inline constexpr int32_t invalid_query = static_cast<int32_t>(0x80041017);
inline constexpr int32_t invalid_object_path = static_cast<int32_t>(0x8004103A);
inline constexpr int32_t invalid_method = static_cast<int32_t>(0x80041055);
inline constexpr int32_t moniker_syntax = static_cast<int32_t>(0x800401E4);
// A moniker that names another computer: there is no other computer to reach.
inline constexpr int32_t server_unavailable = static_cast<int32_t>(0x800706BA);
}  // namespace errors

// "Class.Key='value',Other=5": the class and its key values. A singleton is "Class=@".
struct ObjectPath {
    std::string class_name;
    std::vector<std::pair<std::string, Variant>> keys;

    // Raises errors::invalid_object_path. Inside quotes "\\" is "\" and "\'" (or
    // "\"" in double quotes) is the quote.
    static ObjectPath parse(std::string_view text);
    // The key value by name (any case); Empty when the path has no such key.
    Variant key(std::string_view name) const;
    // The text form, with keys escaped as parse reads them.
    std::string text() const;
};

// A text as a WQL string literal: between single quotes, each "\" and "'" in it
// preceded by "\".
std::string wql_string(std::string_view text);

// One WMI object (an instance, or a method's in- or out-parameters). Properties
// keep the order they were set in; names match without regard to case. As a
// com::Object it can be held in a Variant, so embedded objects (a descriptor's
// ACEs, an ACE's trustee) are properties holding Instances or arrays of them.
class Instance : public com::Object {
public:
    explicit Instance(std::string class_name, std::vector<std::string> key_names = {});

    std::string_view class_name() const override { return class_name_; }
    const std::vector<com::MemberInfo>& members() const override { return members_; }

    bool has(std::string_view name) const;
    // Raises errors::not_found when the object has no such property.
    const Variant& get(std::string_view name) const;
    Instance& set(std::string_view name, Variant value);
    const std::vector<std::pair<std::string, Variant>>& properties() const { return properties_; }

    // The relative path built from the class's key properties ("Class=@" without keys).
    ObjectPath path() const;
    // The same object with only the named properties (and the keys); "*" keeps all.
    std::shared_ptr<Instance> projected(const std::vector<std::string>& names) const;

protected:
    Variant call(const com::MemberInfo& member, std::vector<Variant>& args) override;

private:
    std::string class_name_;
    std::vector<std::string> key_names_;
    std::vector<std::pair<std::string, Variant>> properties_;
    std::vector<com::MemberInfo> members_;
};

using InstancePtr = std::shared_ptr<Instance>;

// What a class provider offers. Only `class_name` and `instances` are required.
struct Provider {
    std::string class_name;
    std::vector<std::string> keys;  // key property names, for object paths
    // Every instance of the class (InstancesOf, Select ... From).
    std::function<std::vector<InstancePtr>(Machine&)> instances;
    // The instance at `path`, nullptr when there is none. Without it, the
    // instances are searched (key texts compared without regard to case).
    std::function<InstancePtr(Machine&, const ObjectPath& path)> get;
    // For an association class: the objects associated with `source` through it,
    // `role` the part that source plays and `result_role` the part of the results
    // (either may be empty: any).
    std::function<std::vector<InstancePtr>(Machine&, const ObjectPath& source, std::string_view role,
                                           std::string_view result_role)>
        associators;
    // Methods: `target` is an instance path, or a path without keys for a static
    // method; returns the out-parameters (ReturnValue among them).
    std::function<InstancePtr(Machine&, const ObjectPath& target, std::string_view method, const Instance& in)>
        method;
    // Put_: stores the writable properties of a changed instance. Without it the
    // class is read-only.
    std::function<void(Machine&, const Instance& instance)> put;
};

// The provider of a class (any case), nullptr when the machine holds no such class.
const Provider* find_provider(std::string_view class_name);

// A connected namespace (root\cimv2 of this machine: the only one there is).
class Services {
public:
    explicit Services(Machine& machine) : machine_(&machine) {}

    std::vector<InstancePtr> instances_of(std::string_view class_name);
    // "Select * from C", "Select P, Q from C Where A = 'v' And B = TRUE" (also <>),
    // "Associators of {C.K='v'} Where AssocClass = X ResultRole = Y Role = Z ResultClass = W".
    std::vector<InstancePtr> exec_query(std::string_view wql);
    // Raises errors::not_found when there is no object at the path.
    InstancePtr get(std::string_view object_path);
    InstancePtr exec_method(std::string_view object_path, std::string_view method, const Instance* in = nullptr);
    // SWbemObject.Put_: writes an instance back (fault operation "Put_", target
    // the instance's path). Raises errors::not_supported for a read-only class.
    void put(const Instance& instance);

private:
    Machine* machine_;
};

// Binds a moniker: "winmgmts:", "winmgmts:{impersonationLevel=impersonate}",
// "winmgmts:{...}!\\.\root\cimv2", "winmgmts:\\NAME\root\cimv2",
// "winmgmts://./root/cimv2", "winmgmts:root\cimv2". The server must be ".",
// "localhost" or this machine's name; another computer raises
// errors::server_unavailable, another namespace errors::invalid_namespace.
Services connect(Machine& machine, std::string_view moniker);
// A moniker that ends in an object path ("winmgmts:{...}!\\.\root\cimv2:C.K='v'",
// "winmgmts:C.K='v'"): the object there.
InstancePtr get_object(Machine& machine, std::string_view moniker);

// WMI's date-time text of a moment given in local time:
// "yyyymmddHHMMSS.ffffff+zzz", zzz the local offset from UTC in minutes.
std::string datetime_text(int64_t unix_seconds);

}  // namespace vestra::platform::wmi
