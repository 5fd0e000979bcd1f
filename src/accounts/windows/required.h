#pragma once
// A step that uses an object an earlier, failed step should have made fails as
// the script host's "Object required".
#include <optional>

#include "base/error.h"

namespace vestra::accounts::windows {

template <typename T>
T& required(std::optional<T>& object) {
    if (!object) throw base::Error(424, "Object required");
    return *object;
}

}  // namespace vestra::accounts::windows
