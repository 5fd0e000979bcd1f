#pragma once
// Paths of the site file and archive operations: every path a caller gives is
// relative to the site root and must stay at or below it (path_beneath).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frame/call_context.h"

namespace vestra::accounts::site_files {

using base::Variant;
using frame::CallContext;

namespace codes {
inline constexpr int32_t forbidden_character = -601235;
inline constexpr int32_t missing = -803251;
inline constexpr int32_t target_exists = -803255;
}  // namespace codes

// Whether the text holds one of ":*?<>|", which no new name may hold.
bool has_forbidden_character(std::string_view text);
// The test of a new item's relative path, before any other: a forbidden
// character, or a path leading above the site root (which names nothing in it).
bool refused_new_path(std::string_view relative);

// The root folder of site `ifid` when it is an existing folder; nullopt for a
// missing site ("0"), an unreadable root or a root that is not there.
std::optional<std::string> existing_root(CallContext& call, Variant& ifid);

// Whether the path is an existing folder or file; a failing look-up counts as no.
bool is_folder(CallContext& call, const std::optional<std::string>& path);
bool is_file(CallContext& call, const std::optional<std::string>& path);

// Removes a folder tree unless it is one that nothing may remove.
void remove_tree(CallContext& call, const std::string& folder);

}  // namespace vestra::accounts::site_files
