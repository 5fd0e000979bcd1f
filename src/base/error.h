#pragma once
// The COM-style error: a number and a description. Platform calls throw it;
// the member boundary turns it into an error result of the call.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace vestra::base {

class Error : public std::runtime_error {
public:
    Error(int32_t number, std::string description)
        : std::runtime_error(description), number_(number), description_(std::move(description)) {}

    int32_t number() const { return number_; }
    const std::string& description() const { return description_; }

private:
    int32_t number_;
    std::string description_;
};

// Numbers the script host would show for the usual run-time failures.
namespace errors {
inline constexpr int32_t overflow = 6;
inline constexpr int32_t subscript_out_of_range = 9;
inline constexpr int32_t type_mismatch = 13;
inline constexpr int32_t file_not_found = 53;
inline constexpr int32_t path_not_found = 76;
inline constexpr int32_t invalid_argument = 5;
inline constexpr int32_t cannot_create_object = 429;
inline constexpr int32_t not_implemented = static_cast<int32_t>(0x80004001);
inline constexpr int32_t unspecified = static_cast<int32_t>(0x80004005);
inline constexpr int32_t bad_param_count = static_cast<int32_t>(0x8002000E);
inline constexpr int32_t unknown_name = static_cast<int32_t>(0x80020006);
}  // namespace errors

}  // namespace vestra::base
