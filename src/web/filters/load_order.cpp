/*
 * Checks filter names and edits the comma-separated FilterLoadOrder text: load_order_pieces splits
 * it, and listed, appended and removed work on those pieces.
 */
#include "web/filters/load_order.h"

#include <algorithm>

namespace vestra::web::filters {

bool filter_name_passes(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f || c == ',' || c == '/' || c == '\\') return false;
        // U+0080 to U+009F in UTF-8: C2 followed by 80 to 9F.
        if (c == 0xc2 && i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xe0) == 0x80) return false;
    }
    return true;
}

std::vector<std::string> load_order_pieces(std::string_view order) {
    std::vector<std::string> pieces;
    if (order.empty()) return pieces;
    // Example: "a,,b" gives "a", "" and "b", and "a," gives "a" and a last empty piece.
    for (;;) {
        const size_t comma = order.find(',');
        pieces.emplace_back(order.substr(0, comma));
        if (comma == std::string_view::npos) return pieces;
        order.remove_prefix(comma + 1);
    }
}

bool listed(std::string_view order, std::string_view name) {
    const auto pieces = load_order_pieces(order);
    return std::find(pieces.begin(), pieces.end(), name) != pieces.end();
}

std::string appended(std::string_view order, std::string_view name) {
    // Callers check listed first; the name is joined as it is.
    return std::string(order) + "," + std::string(name);
}

std::string removed(std::string_view order, std::string_view name) {
    std::string kept;
    // first puts commas only between kept pieces: removing "x" from "a,x,b" gives "a,b", and
    // removing it from "x,a" gives "a".
    bool first = true;
    for (const std::string& piece : load_order_pieces(order)) {
        if (piece == name) continue;
        if (!first) kept += ",";
        kept += piece;
        first = false;
    }
    return kept;
}

}  // namespace vestra::web::filters
