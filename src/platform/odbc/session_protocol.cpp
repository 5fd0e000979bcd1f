/*
 * Frames session messages as length-prefixed texts and parses them back, with each length as four
 * little-endian bytes. encode wraps the whole body in one more length. message_length checks that
 * outer length before a reader allocates, and decode splits a body that was already read.
 */
#include "platform/odbc/session_protocol.h"

namespace vestra::platform::odbc::detail {

namespace {

void put_length(std::string& out, size_t length) {
    // Only the low 32 bits are written: 300 becomes the bytes 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((length >> shift) & 0xff);
}

uint32_t length_at(std::string_view bytes) {
    uint32_t length = 0;
    // Builds from byte 3 down to byte 0, so byte 0 is the least significant, as put_length wrote
    // it.
    for (int i = 3; i >= 0; --i) length = length << 8 | static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
    return length;
}

}  // namespace

std::string encode(const Message& message) {
    std::string body;
    for (const std::string& text : message) {
        put_length(body, text.size());
        body += text;
    }
    std::string out;
    put_length(out, body.size());
    return out + body;
}

std::optional<uint32_t> message_length(const char (&header)[4]) {
    const uint32_t length = length_at(std::string_view(header, 4));
    if (length > kMaxMessage) return std::nullopt;
    return length;
}

std::optional<Message> decode(std::string_view body) {
    Message message;
    while (!body.empty()) {
        if (body.size() < 4) return std::nullopt;
        const uint32_t length = length_at(body);
        body.remove_prefix(4);
        // A text running past the body, or a leftover of under 4 bytes, makes the whole message
        // malformed.
        if (length > body.size()) return std::nullopt;
        message.emplace_back(body.substr(0, length));
        body.remove_prefix(length);
    }
    return message;
}

}  // namespace vestra::platform::odbc::detail
