/*
 * Turns property values into one stored text and back. Scalars are written plainly. Every compound
 * kind becomes a sequence of length-prefixed pieces, and IPSecurity nests piece strings inside
 * pieces. Decoding reads each text by the kind stored next to it and raises on any text that is
 * not of that kind's form.
 */
#include "platform/metabase/codec.h"

#include <charconv>

#include "base/error.h"

namespace vestra::platform::metabase {
namespace {

// A piece is the byte length in decimal, a colon, then the bytes: "ab:c" becomes "4:ab:c". The
// length, not a separator, marks the end of the piece.
void put_piece(std::string& out, std::string_view piece) {
    out += std::to_string(piece.size());
    out += ':';
    out += piece;
}

std::string pieces_of(const List& list) {
    std::string out;
    for (const auto& s : list) put_piece(out, s);
    return out;
}

[[noreturn]] void damaged() {
    throw base::Error(base::errors::unspecified, "metabase: a stored value is damaged");
}

// Reads pieces until the text is used up; the empty text gives an empty list.
List split_pieces(std::string_view text) {
    List list;
    while (!text.empty()) {
        size_t length = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
        // The length must be digits followed directly by ':'. Text that ends after the digits,
        // such as "3", counts as damaged.
        if (ec != std::errc() || end == text.data() + text.size() || *end != ':') damaged();
        text.remove_prefix(static_cast<size_t>(end - text.data()) + 1);
        // A length longer than what remains, as in "5:ab", is damaged, so substr never reads past
        // the end.
        if (length > text.size()) damaged();
        list.emplace_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return list;
}

}  // namespace

std::string encode(const Value& value) {
    switch (kind_of(value)) {
        case Kind::text: return value.text();
        // Written in decimal, which decode reads back with from_chars as a 32-bit number.
        case Kind::number: return std::to_string(value.number());
        case Kind::boolean: return value.boolean() ? "1" : "0";
        case Kind::list: return pieces_of(value.list());
        case Kind::ip_security: {
            const IpSecurity& sec = value.ip_security();
            // The two lists are each encoded first and then become single pieces. For example,
            // {true, {}, {"a"}} gives "1:10:3:1:a": the default, an empty deny list, and "1:a".
            return pieces_of({sec.grant_by_default ? "1" : "0", pieces_of(sec.ip_deny), pieces_of(sec.ip_grant)});
        }
        case Kind::mime_map: {
            List flat;
            for (const MimeEntry& e : value.mime_map()) {
                flat.push_back(e.extension);
                flat.push_back(e.mime_type);
            }
            return pieces_of(flat);
        }
    }
    // Reached only if the kind lies outside the enumerators the switch handles.
    damaged();
}

Value decode(Kind kind, std::string_view text) {
    switch (kind) {
        case Kind::text: return Value(std::string(text));
        case Kind::number: {
            int32_t n = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            // The whole text must be one in-range 32-bit decimal; trailing bytes or overflow are
            // damaged.
            if (ec != std::errc() || end != text.data() + text.size()) damaged();
            return Value(n);
        }
        // Any text other than "1" reads as false.
        case Kind::boolean: return Value(text == "1");
        case Kind::list: return Value(split_pieces(text));
        case Kind::ip_security: {
            const List parts = split_pieces(text);
            // An IPSecurity text must split into exactly three pieces; the last two are then split
            // again into the deny and grant lists.
            if (parts.size() != 3) damaged();
            return Value(IpSecurity{parts[0] == "1", split_pieces(parts[1]), split_pieces(parts[2])});
        }
        case Kind::mime_map: {
            const List flat = split_pieces(text);
            // An odd count would leave an extension with no type.
            if (flat.size() % 2) damaged();
            MimeMap map;
            for (size_t i = 0; i < flat.size(); i += 2) map.push_back({flat[i], flat[i + 1]});
            return Value(std::move(map));
        }
    }
    damaged();
}

}  // namespace vestra::platform::metabase
