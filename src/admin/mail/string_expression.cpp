/*
 * Turns a UTF-8 value into a VBScript string expression. next_character decodes one character at a
 * time, and string_expression decides whether each goes inside quotes or as a Chr/ChrW call.
 * Expression assembles the pieces, opening and closing quote runs and putting "&" between parts.
 */
#include "admin/mail/string_expression.h"

#include <cstdint>
#include <optional>

#include "base/codepage.h"

namespace vestra::admin::mail {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The next UTF-8 character of `text` from `at` (moved past it); the replacement
// character for a byte that starts no valid sequence.
char32_t next_character(std::string_view text, size_t& at, std::string_view& bytes) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte's high bits give the sequence length: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3,
    // 11110xxx 4; any other lead, such as a stray continuation byte, gives 0 and is invalid.
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    bool valid = length != 0 && at + length <= text.size();
    char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (size_t k = 1; valid && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        valid = (next & 0xC0) == 0x80;
        // For example, C3 A9 starts with c = 0x03, and A9 adds its low six bits: 0x03 << 6 | 0x29
        // = 0xE9.
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are no characters either.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && c >= kSmallest[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    if (!valid) {
        bytes = text.substr(at, 1);
        // Only one byte is consumed on failure, so each byte of a broken sequence becomes its own
        // replacement.
        ++at;
        return kReplacement;
    }
    bytes = text.substr(at, length);
    at += length;
    return c;
}

// Whether the code page holds the character: it goes there and back unchanged.
bool code_page_holds(std::string_view utf8, int code_page) {
    return base::from_ansi(base::to_ansi(utf8, code_page), code_page) == utf8;
}

class Expression {
public:
    void quoted(std::string_view bytes) {
        if (!in_quotes_) {
            join();
            text_ += '"';
            in_quotes_ = true;
        }
        text_ += bytes;
        // A double quote inside the literal is written twice, so a"b becomes "a""b".
        if (bytes == "\"") text_ += '"';
    }
    void call(std::string_view function, uint32_t n) {
        close_quotes();
        join();
        text_ += std::string(function) + "(" + std::to_string(n) + ")";
    }
    std::string finish() {
        // An empty value still yields the empty literal "" rather than nothing.
        if (text_.empty()) return "\"\"";
        close_quotes();
        return std::move(text_);
    }

private:
    void close_quotes() {
        if (in_quotes_) text_ += '"';
        in_quotes_ = false;
    }
    void join() {
        if (!text_.empty()) text_ += '&';
    }

    std::string text_;
    bool in_quotes_ = false;
};

}  // namespace

std::string string_expression(std::string_view value, int code_page) {
    Expression expression;
    for (size_t at = 0; at < value.size();) {
        std::string_view bytes;
        const char32_t c = next_character(value, at, bytes);
        if (c == 0 || c == '\r' || c == '\n' || c == '%') {
            expression.call("Chr", c);
        } else if (c < 0x80 || code_page_holds(bytes, code_page)) {
            expression.quoted(bytes);
        } else if (c < 0x10000) {
            expression.call("ChrW", c);
        } else {
            // Characters above U+FFFF are split into a UTF-16 surrogate pair, so U+1F600 becomes
            // ChrW(55357)&ChrW(56832).
            expression.call("ChrW", 0xD800 + ((c - 0x10000) >> 10));
            expression.call("ChrW", 0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return expression.finish();
}

}  // namespace vestra::admin::mail
