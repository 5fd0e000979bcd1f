/*
 * Lists the stored children of a path. It first binds the path to get its canonical spelling and
 * check the fault rules, then walks the stored node rows from the root one segment at a time to
 * find the node's id, and reads the children's names in a single query.
 */
#include "platform/metabase/child_names.h"

#include "base/error.h"
#include "platform/metabase/tables.h"

namespace vestra::platform::metabase {

using ::vestra::platform::machine::fault_point;

std::vector<std::string> child_names(Machine& machine, std::string_view path) {
    const std::string node_path = bind(machine, path).path();
    machine.check_fault(fault_point("metabase", "Children"), node_path);
    auto& store = metabase_store(machine);

    // The bound path holds each node's stored name after the host part.
    constexpr std::string_view kHostPrefix = "IIS://127.0.0.1/";
    // Bind only returns paths that begin with the host prefix, so cutting it off leaves the stored
    // names joined by '/'.
    std::string_view rest = std::string_view(node_path).substr(kHostPrefix.size());
    int64_t id = kRootId;
    // Each segment is looked up under the previous id. Rows with an owner are reservations and are
    // skipped, so a node removed since bind raises path_not_found here.
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        auto q = store.prepare("SELECT id FROM metabase_nodes WHERE parent = ? AND name = ? AND owner IS NULL");
        q.bind(1, id).bind(2, rest.substr(0, slash));
        if (!q.step()) throw base::Error(errors::path_not_found, "metabase: path not found: " + node_path);
        id = q.integer(0);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }

    // Ordering by id gives creation order, and owner IS NULL leaves out children that are reserved
    // but not yet saved.
    auto q = store.prepare("SELECT name FROM metabase_nodes WHERE parent = ? AND owner IS NULL ORDER BY id");
    q.bind(1, id);
    std::vector<std::string> names;
    while (q.step()) names.push_back(q.text(0));
    return names;
}

}  // namespace vestra::platform::metabase
