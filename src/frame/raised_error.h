#pragma once
// How the receiving page carries an error raised on the controlled server back to
// the master: status 500, the header "X-Vestra-Error: <number>", and the body
// "error <number>: <description>", which a reader of the body alone sees as before.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vestra::frame {

inline constexpr std::string_view kRaisedErrorHeader = "X-Vestra-Error";
inline constexpr int kRaisedErrorStatus = 500;

inline std::string raised_error_body(int32_t number, std::string_view description) {
    return "error " + std::to_string(number) + ": " + std::string(description);
}

// The description in such a body; nullopt when the body does not name `number`.
inline std::optional<std::string> raised_error_description(std::string_view body, int32_t number) {
    const std::string prefix = raised_error_body(number, "");
    if (!body.starts_with(prefix)) return std::nullopt;
    return std::string(body.substr(prefix.size()));
}

}  // namespace vestra::frame
