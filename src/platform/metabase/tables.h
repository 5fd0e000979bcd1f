#pragma once
// The metabase's tables in the machine's store, and the nodes a new machine
// starts with.
#include <cstdint>

#include "platform/machine/machine.h"

namespace vestra::platform::metabase {

// The store, with the metabase's tables brought up to date (cheap once done).
machine::Store& metabase_store(machine::Machine& machine);

// The node above the services ("LM").
inline constexpr int64_t kRootId = 1;

}  // namespace vestra::platform::metabase
