#pragma once
// The metabase's tables in the machine's store, and the nodes a new machine
// starts with.
#include <cstdint>
#include <string_view>

#include "platform/machine/machine.h"

namespace vestra::platform::metabase {

// The store, with the metabase's tables brought up to date (cheap once done).
machine::Store& metabase_store(machine::Machine& machine);

// Stored children named by a number (decimal digits, no leading zero) are
// indexed by (parent, number): a query finds them by number when it filters on
// these terms and orders by this expression, written the same (BINARY: the
// name's NOCASE would otherwise go with the number and keep the index unused).
inline constexpr std::string_view kNumberedChild = "owner IS NULL AND name GLOB '[1-9]*' AND name NOT GLOB '*[^0-9]*'";
inline constexpr std::string_view kChildNumber = "CAST(name AS INTEGER) COLLATE BINARY";

// The node above the services ("LM").
inline constexpr int64_t kRootId = 1;

}  // namespace vestra::platform::metabase
