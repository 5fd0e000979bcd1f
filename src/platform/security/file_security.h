#pragma once
// NTFS permissions of the files and folders on the machine's drives: each one's
// DACL (discretionary access control list), kept in the machine's store under
// its mapped path.
//
// An object without a DACL of its own has the entries it inherits from the
// nearest folder above it that has one, else from its drive's root, whose DACL
// is that of a server's system drive until one is set. A DACL belongs to the
// object it was set on: the object carries a mark of it (extended attribute
// "user.vestra.dacl"), so a folder deleted and made again at the same path starts
// over with inherited entries, as on Windows.
//
// Calls check the fault rules of layer "security" (operations "GetFileSecurity"
// and "SetFileSecurity", target: the Windows path).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/machine.h"

namespace vestra::platform::security {

using machine::Machine;

namespace ace_type {
inline constexpr int32_t allow = 0;
inline constexpr int32_t deny = 1;
}  // namespace ace_type

namespace ace_flags {
inline constexpr int32_t object_inherit = 0x1;     // files below inherit it
inline constexpr int32_t container_inherit = 0x2;  // folders below inherit it
inline constexpr int32_t no_propagate = 0x4;       // only one level down
inline constexpr int32_t inherit_only = 0x8;       // not for the object itself
inline constexpr int32_t inherited = 0x10;         // came from a folder above
}  // namespace ace_flags

struct Ace {
    int32_t type = ace_type::allow;
    int32_t flags = 0;
    int32_t mask = 0;  // access rights
    std::string sid;   // text form
    bool operator==(const Ace&) const = default;
};

namespace errors {
inline constexpr int32_t not_found = static_cast<int32_t>(0x80070002);
inline constexpr int32_t access_denied = static_cast<int32_t>(0x80070005);
inline constexpr int32_t invalid_acl = static_cast<int32_t>(0x80070538);
inline constexpr int32_t invalid_sid = static_cast<int32_t>(0x80070539);
}  // namespace errors

// The DACL of an existing file or folder; raises errors::not_found when there is
// none (or the path cannot exist).
std::vector<Ace> get_file_security(Machine& machine, std::string_view windows_path);
// Replaces the DACL of an existing file or folder, entries kept as given.
// Raises errors::not_found, errors::invalid_acl (an entry neither allow nor
// deny) or errors::invalid_sid.
void set_file_security(Machine& machine, std::string_view windows_path, const std::vector<Ace>& dacl);

}  // namespace vestra::platform::security
