#pragma once
// Account passwords are kept only as salted slow hashes (yescrypt through the C
// library's crypt), never in the clear.
#include <string>
#include <string_view>

namespace vestra::platform::winnt {

// A new hash of `password` with a fresh random salt. Raises when the system
// cannot hash (no randomness, or a password holding a NUL character).
std::string hash_password(std::string_view password);
// True when `password` gives `hash` again.
bool password_matches(std::string_view password, std::string_view hash);

}  // namespace vestra::platform::winnt
