#pragma once
// Where each member of class `host` is written: the file its body stands in.
#include <optional>
#include <string>
#include <string_view>

namespace vestra::host {

// The file of the body of the member named `name` (any case); nullopt when
// there is no such member or it has no body yet.
std::optional<std::string_view> member_file(std::string_view name);
// Whether class `host` has a member of that name (any case).
bool is_member(std::string_view name);

// The result codes of a member with their meanings, joined by `between`.
std::string results_text(std::string_view member, std::string_view between);

// docs/MEMBERS.md: every member of both builds in type-library order with its
// parameters, result codes and file, then a line for each parameter saying what
// it is, and the frame arguments with theirs.
std::string members_markdown();

}  // namespace vestra::host
