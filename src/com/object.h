#pragma once
// Our small object model in place of COM automation: members called by name
// (without regard to case, as late binding does) with Variant arguments by
// reference and one Variant result. A raised error comes back as the call's error
// result, never as an exception.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/variant.h"

namespace vestra::com {

using base::Variant;

enum class MemberKind { method, property_get, property_put };

struct MemberInfo {
    std::string name;
    MemberKind kind = MemberKind::method;
    size_t min_args = 0;  // arguments the caller must pass
    size_t max_args = 0;  // arguments the member takes at most (the rest are Empty)
    bool framed = false;  // runs the operation frame before its body
    // The parameters' names in order, for messages: the min_args that must be
    // passed, then those that may be left off. Empty when the class names none.
    std::vector<std::string_view> params;
};

struct CallResult {
    Variant value;
    std::optional<base::Error> error;
    // What a script host may show beside the result, which it leaves as it is (a
    // forwarded call that got no answer); empty when there is nothing to say.
    std::string note;
    bool ok() const { return !error; }
};

class EventSource;

class Object {
public:
    virtual ~Object() = default;

    virtual std::string_view class_name() const = 0;
    // The members in type-library order.
    virtual const std::vector<MemberInfo>& members() const = 0;
    // The object's outgoing events, or nullptr when it raises none.
    virtual EventSource* events() { return nullptr; }

    // Finds the member by name (any case) and kind; a property get is also found
    // when a method is asked for, as late binding allows.
    const MemberInfo* find_member(std::string_view name, MemberKind kind = MemberKind::method) const;

    // Calls a member. Arguments are passed by reference: a member may write back.
    // Virtual so that the catch runs in the module that raised the error.
    virtual CallResult invoke(std::string_view name, std::vector<Variant>& args,
                              MemberKind kind = MemberKind::method);

protected:
    // Runs the member; `args` has been padded to the member's max_args with Empty.
    virtual Variant call(const MemberInfo& member, std::vector<Variant>& args) = 0;
    // The note the last call left (see CallResult::note), taken once.
    virtual std::string take_note() { return {}; }
};

}  // namespace vestra::com
