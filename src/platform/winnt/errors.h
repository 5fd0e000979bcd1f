/*
 * Holds the numbers and message texts the WinNT provider raises through base::Error. The helper
 * functions below cover errors thrown from several places, and the remaining numbers are paired
 * with their messages where they are thrown.
 */
#pragma once
// The errors the WinNT directory provider raises, with the platform's numbers.
#include <cstdint>

#include "base/error.h"

namespace vestra::platform::winnt::errors {

// Written in hex and cast, because these values lie above the int32_t maximum and become negative
// as int32_t.
inline constexpr int32_t bad_path = static_cast<int32_t>(0x80005000);
inline constexpr int32_t object_unbound = static_cast<int32_t>(0x80005009);
inline constexpr int32_t network_path_not_found = static_cast<int32_t>(0x80070035);
inline constexpr int32_t bad_name = static_cast<int32_t>(0x8007089A);
inline constexpr int32_t group_not_found = static_cast<int32_t>(0x800708AC);
inline constexpr int32_t user_not_found = static_cast<int32_t>(0x800708AD);
inline constexpr int32_t account_exists = static_cast<int32_t>(0x800708B0);
inline constexpr int32_t password_refused = static_cast<int32_t>(0x800708C5);
inline constexpr int32_t none_mapped = static_cast<int32_t>(0x80070534);
inline constexpr int32_t wrong_member_type = static_cast<int32_t>(0x8007053B);
inline constexpr int32_t special_account = static_cast<int32_t>(0x8007055B);
inline constexpr int32_t not_a_member = static_cast<int32_t>(0x80070561);
inline constexpr int32_t already_a_member = static_cast<int32_t>(0x80070562);

// Each call returns a new base::Error for the caller to throw, keeping number and text together.
inline base::Error invalid_path() { return {bad_path, "An invalid directory pathname was passed"}; }
inline base::Error invalid_name() { return {bad_name, "The user name or group name parameter is invalid."}; }
inline base::Error user_missing() { return {user_not_found, "The user name could not be found."}; }
inline base::Error group_missing() { return {group_not_found, "The group name could not be found."}; }
inline base::Error exists() { return {account_exists, "The account already exists."}; }
inline base::Error unmapped() { return {none_mapped, "No mapping between account names and security IDs was done."}; }

}  // namespace vestra::platform::winnt::errors
