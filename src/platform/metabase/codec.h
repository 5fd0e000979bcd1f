#pragma once
// How a value lies in the store: its kind and one text. Lists are pieces written
// as "<length>:<bytes>" one after the other, so any text (commas, "|", NUL) comes
// back unchanged; IPSecurity is the pieces default, deny list, grant list;
// MimeMap is extension and type per entry.
#include <string>
#include <string_view>

#include "platform/metabase/schema.h"

namespace vestra::platform::metabase {

std::string encode(const Value& value);
// Raises when the stored text is not of this kind's form.
Value decode(Kind kind, std::string_view text);

}  // namespace vestra::platform::metabase
