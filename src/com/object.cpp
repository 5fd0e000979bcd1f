#include "com/object.h"

#include <utility>

#include "base/ascii.h"

namespace vestra::com {
namespace {

// The note of the innermost call this thread runs.
thread_local std::string* current_note = nullptr;

bool same_name(std::string_view a, std::string_view b) {
    return base::equal_ignoring_case(a, b);
}

}  // namespace

void leave_note(std::string text) {
    if (current_note) *current_note = std::move(text);
}

const MemberInfo* Object::find_member(std::string_view name, MemberKind kind) const {
    const MemberInfo* fallback = nullptr;
    for (const MemberInfo& m : members()) {
        if (!same_name(m.name, name)) continue;
        if (m.kind == kind) return &m;
        if (kind == MemberKind::method && m.kind == MemberKind::property_get) fallback = &m;
    }
    return fallback;
}

CallResult Object::invoke(std::string_view name, std::vector<Variant>& args, MemberKind kind) {
    CallResult result;
    const size_t given = args.size();
    std::string* const outer_note = std::exchange(current_note, &result.note);
    try {
        const MemberInfo* member = find_member(name, kind);
        if (!member)
            throw base::Error(base::errors::unknown_name,
                              "Object doesn't support this property or method: '" + std::string(name) + "'");
        if (args.size() < member->min_args || args.size() > member->max_args)
            throw base::Error(base::errors::bad_param_count,
                              "Wrong number of arguments or invalid property assignment: '" + member->name + "'");
        args.resize(member->max_args);
        result.value = call(*member, args);
    } catch (const base::Error& e) {
        result.error = e;
    } catch (const std::exception& e) {
        result.error = base::Error(base::errors::unspecified, e.what());
    }
    current_note = outer_note;
    // The caller's list keeps its length, whether the call returned or raised.
    args.resize(given);
    return result;
}

}  // namespace vestra::com
