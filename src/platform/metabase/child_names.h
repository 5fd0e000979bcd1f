#pragma once
// The names of a node's stored children, read in one query: for a caller that
// needs only the names (which site numbers are taken), not a handle per child.
//
//   for (const std::string& name : child_names(machine, "IIS://127.0.0.1/W3SVC")) ...
//
// Binds the path as `bind` does (its "Bind" fault rule and errors), then checks
// the fault rules of layer "metabase", operation "Children", with the node's path
// as target, like Node::children. Names come in their stored case, in creation
// order; a child created but not saved yet is not among them.
#include <string>
#include <string_view>
#include <vector>

#include "platform/metabase/metabase.h"

namespace vestra::platform::metabase {

std::vector<std::string> child_names(Machine& machine, std::string_view path);

}  // namespace vestra::platform::metabase
