#pragma once
// Inside the odbc layer: the messages between a connection and the session
// helper that does its driver work. A message is a list of texts; on the wire
// a 4-byte length, then per text a 4-byte length and its bytes (lengths little
// endian). Requests: "connect-text" text login-seconds statement-seconds;
// "connect-source" driver settings login password login-seconds
// statement-seconds (settings: "KEY = value" lines); "execute" sql; "query"
// sql; "close". Answers: "ok"; "rows" row...; "error" call sqlstate native.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vestra::platform::odbc::detail {

using Message = std::vector<std::string>;

// Neither side reads a message longer than this: the rows of a query included.
inline constexpr uint32_t kMaxMessage = 16u << 20;

// The message with its length in front.
std::string encode(const Message& message);
// The length in front of a message; nullopt when it is over kMaxMessage.
std::optional<uint32_t> message_length(const char (&header)[4]);
// The texts of a message's body; nullopt when it is not well formed.
std::optional<Message> decode(std::string_view body);

}  // namespace vestra::platform::odbc::detail
