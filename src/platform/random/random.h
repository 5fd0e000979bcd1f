#pragma once
// Numbers from the kernel's cryptographically secure generator, for values an
// outsider must not guess (password salts).
#include <cstdint>

namespace vestra::platform::random {

// A number from 0 up to, not including, `bound` (> 0), every value equally
// likely. Raises base::Error when the generator cannot be read.
uint64_t uniform_below(uint64_t bound);

}  // namespace vestra::platform::random
