#pragma once
// The properties the metabase knows by name: their type, whether a node without a
// value of its own takes its parent's (inheritance, as IIS does for these), the
// value IIS gives a node that has none, and which are secrets (never printed).
// Properties outside this table are stored with the type of their first put and
// have no default.
#include <optional>
#include <string_view>

#include "platform/metabase/metabase.h"

namespace vestra::platform::metabase {

enum class Kind { text, number, boolean, list, ip_security, mime_map };

struct Property {
    std::string_view name;  // as IIS spells it
    Kind kind;
    bool inherits;
    bool secret;
    std::optional<Value> fallback;  // what a node reads when no node up the line has it
};

// nullptr for a property outside the table; the name matches in any case.
const Property* find_property(std::string_view name);
bool is_secret(std::string_view property);
// The value converted to the kind (see Value); raises cannot_convert.
Value convert(const Value& value, Kind kind);
Kind kind_of(const Value& value);

}  // namespace vestra::platform::metabase
