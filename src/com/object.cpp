/*
 * Does the by-name dispatch that every Object shares. invoke looks up the member through
 * find_member, checks the argument count, pads the list, runs the subclass's call and turns any
 * exception into the CallResult's error. A wrong argument count gets a message from
 * wrong_count_text that names the expected parameters when the member lists all of them.
 */
#include "com/object.h"

#include <span>
#include <utility>

#include "base/ascii.h"

namespace vestra::com {
namespace {

bool same_name(std::string_view a, std::string_view b) {
    return base::equal_ignoring_case(a, b);
}

std::string count_text(size_t count, std::string_view what) {
    return std::to_string(count) + " " + std::string(what) + (count == 1 ? "" : "s");
}

std::string names_text(std::span<const std::string_view> names) {
    std::string text;
    for (const std::string_view name : names) text += (text.empty() ? "" : ", ") + std::string(name);
    return " (" + text + ")";
}

// What the member takes, named, so a caller can mend the call without a manual.
std::string wrong_count_text(const MemberInfo& member, size_t given) {
    // Parameter names are shown only when params names every argument the member can take.
    const bool named = member.params.size() == member.max_args;
    const std::span<const std::string_view> names(member.params);
    std::string text = "Wrong number of arguments or invalid property assignment: '" + member.name + "' takes ";
    if (member.framed) {
        // For example, a framed member with min 1, max 3 and params {site, a, b} reads "takes 1
        // argument (site) and up to 2 frame arguments (a, b)".
        text += member.min_args == 0 ? "no arguments of its own" : count_text(member.min_args, "argument");
        if (named && member.min_args > 0) text += names_text(names.first(member.min_args));
        text += " and up to " + count_text(member.max_args - member.min_args, "frame argument");
        if (named) text += names_text(names.subspan(member.min_args));
    } else {
        // For example, a member with min 1 and max 2 reads "takes 1 to 2 arguments".
        if (member.min_args < member.max_args) text += std::to_string(member.min_args) + " to ";
        text += count_text(member.max_args, "argument");
        if (named && member.max_args > 0) text += names_text(names);
    }
    return text + "; " + std::to_string(given) + (given == 1 ? " was" : " were") + " given";
}

}  // namespace

const MemberInfo* Object::find_member(std::string_view name, MemberKind kind) const {
    const MemberInfo* fallback = nullptr;
    for (const MemberInfo& m : members()) {
        if (!same_name(m.name, name)) continue;
        if (m.kind == kind) return &m;
        // A property get is used only when no member of the exact kind has this name; an exact
        // match later in the list still wins.
        if (kind == MemberKind::method && m.kind == MemberKind::property_get) fallback = &m;
    }
    return fallback;
}

CallResult Object::invoke(std::string_view name, std::vector<Variant>& args, MemberKind kind) {
    CallResult result;
    const size_t given = args.size();
    try {
        const MemberInfo* member = find_member(name, kind);
        if (!member)
            throw base::Error(base::errors::unknown_name,
                              "Object doesn't support this property or method: '" + std::string(name) + "'");
        // The count is checked before padding, against what the caller actually passed.
        if (args.size() < member->min_args || args.size() > member->max_args)
            throw base::Error(base::errors::bad_param_count, wrong_count_text(*member, args.size()));
        // Pads with Empty up to max_args, as call() expects.
        args.resize(member->max_args);
        result.value = call(*member, args);
    } catch (const base::Error& e) {
        result.error = e;
    } catch (const std::exception& e) {
        result.error = base::Error(base::errors::unspecified, e.what());
    }
    // Taken after the catch, so a note is collected and cleared on error as well.
    result.note = take_note();
    // The caller's list keeps its length, whether the call returned or raised.
    args.resize(given);
    return result;
}

}  // namespace vestra::com
