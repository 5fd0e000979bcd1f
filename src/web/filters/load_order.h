#pragma once
// FilterLoadOrder: the names of a filters node's filters, separated by ",". Names
// are compared exactly (case counts) and never trimmed.
#include <string>
#include <string_view>
#include <vector>

namespace vestra::web::filters {

// Whether a name can stand in the list and name its own node below the filters
// node: not empty, not "." or "..", and no ",", "/", "\\" or control character
// (C0, DEL or C1). Any other name would leave the list naming a filter that no
// node holds, which could then never be removed.
bool filter_name_passes(std::string_view name);

// The pieces between the ","; the empty text has none.
std::vector<std::string> load_order_pieces(std::string_view order);
bool listed(std::string_view order, std::string_view name);
// A new filter goes last: an empty list becomes "," and the name.
std::string appended(std::string_view order, std::string_view name);
// Every piece equal to the name dropped; empty pieces stay.
std::string removed(std::string_view order, std::string_view name);

}  // namespace vestra::web::filters
