#pragma once
// Account passwords are kept only as salted slow hashes (yescrypt through the C
// library's crypt), never in the clear.
#include <string>
#include <string_view>

namespace vestra::platform::machine {
class Machine;
}

namespace vestra::platform::winnt {

// A new hash of `password` with a fresh random salt, at `cost` (1-11; 0: the
// library's default). Raises when the system cannot hash (no randomness, or a
// password holding a NUL character).
std::string hash_password(std::string_view password, unsigned long cost);
// The cost of the machine's new hashes: its setting "password_hash_cost" (1-11,
// lower is faster, so that benchmarks can measure the rest of an operation),
// else 0 (the default) when unset or not such a number.
unsigned long password_hash_cost(machine::Machine& machine);
// True when `password` gives `hash` again.
bool password_matches(std::string_view password, std::string_view hash);

}  // namespace vestra::platform::winnt
