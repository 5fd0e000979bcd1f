// The lists of local groups and accounts. A list reports nothing on failure: a
// computer that cannot be bound, or a child that cannot be read, adds nothing.
#include <optional>

#include "base/pending_error.h"
#include "frame/bodies.h"
#include "platform/winnt/directory.h"

namespace vestra::admin::users {
namespace {

using base::Variant;
using frame::CallContext;
using platform::winnt::Child;
using platform::winnt::Computer;

// The account flag word listalluser reports as disabled, and no other.
constexpr int32_t kDisabledFlags = 66051;
// First pieces (before "_") of the accounts listalluser leaves out.
constexpr std::string_view kUnlistedPrefixes[] = {"IWAM", "IUSR", "SUPPORT"};

// Holds the bound computer with its children; children is filled only after the bind succeeded, so
// walking children implies computer is set.
struct Container {
    std::optional<Computer> computer;
    std::vector<Child> children;
};

Container bind_container(CallContext& call) {
    Container container;
    base::PendingError error;
    error.attempt([&] {
        auto& machine = call.machine();
        container.computer = Computer::bind(machine, platform::winnt::local_computer_path(machine));
        // If children() fails, the bound computer stays but the list stays empty, so callers add
        // nothing.
        container.children = container.computer->children();
    });
    return container;
}

// Empty text gives an empty Variant, not "".
Variant record_list(const std::string& text) { return text.empty() ? Variant() : Variant(text); }

Variant listallgroup(CallContext& call) {
    std::string list;
    for (const Child& child : bind_container(call).children)
        if (child.class_name == "Group") list += ";" + child.name;
    return record_list(list);
}

Variant listusergroup(CallContext& call, Variant& username) {
    std::string wanted;
    base::PendingError error;
    error.attempt([&] { wanted = base::to_text(username); });
    Container container = bind_container(call);
    std::string list;
    for (const Child& child : container.children) {
        if (child.class_name != "Group") continue;
        error.attempt([&] {
            // Each group's members are read in their own attempt, so one unreadable group leaves
            // the others listed; member names are compared exactly with the given name.
            for (const auto& member : container.computer->get_group(child.name).members())
                if (member.name == wanted) list += ";" + child.name;
        });
    }
    return record_list(list);
}

bool unlisted(const std::string& name) {
    // The first piece runs up to the first "_", or is the whole name when there is none:
    // "IUSR_WEB" gives "IUSR", and "SUPPORT" itself is unlisted. The comparison is case-sensitive.
    const std::string_view first = std::string_view(name).substr(0, name.find('_'));
    for (std::string_view prefix : kUnlistedPrefixes)
        if (first == prefix) return true;
    return false;
}

Variant listalluser(CallContext& call) {
    Container container = bind_container(call);
    std::string list;
    base::PendingError error;
    for (const Child& child : container.children) {
        if (child.class_name != "User" || unlisted(child.name)) continue;
        error.attempt([&] {
            const auto user = container.computer->get_user(child.name);
            // The record is built in full before it is added, so a user whose full name,
            // description or flags cannot be read adds no partial record.
            list += ";" + child.name + "," + user.full_name() + "," + user.description() + "," +
                    (user.user_flags() == kDisabledFlags ? "1" : "0");
        });
    }
    return record_list(list);
}

}  // namespace

VESTRA_BODY(listallgroup);
VESTRA_BODY(listusergroup);
VESTRA_BODY(listalluser);

}  // namespace vestra::admin::users
