/*
 * Validates a caller's pool name and builds its metabase path. pool_path itself checks nothing, so
 * the name it is given should come from pool_name.
 */
#include "web/pools/pool_node.h"

#include "base/error.h"

namespace vestra::web::pools {

std::optional<std::string> pool_name(const base::Variant& appname) {
    // Arrays, objects and bytes are refused before to_text turns them into text.
    if (appname.is<base::Array>() || appname.is<base::ObjectPtr>() || appname.is<base::Bytes>()) return std::nullopt;
    std::string name = base::to_text(appname);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) return std::nullopt;
    }
    return name;
}

std::string pool_path(std::string_view name) { return std::string(kAppPools) + "/" + std::string(name); }

}  // namespace vestra::web::pools
