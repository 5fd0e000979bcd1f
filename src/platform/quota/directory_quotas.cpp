/*
 * Keeps directory quotas as rows keyed by the folder's host path below the machine root, in a
 * table that every function migrates before its query. Writes report through the store's change
 * count whether a row was touched, so a missing or existing row gives false instead of raising.
 * Lookups are exact, or case-blind within one parent, and quotas_covering walks a host path from
 * the top down to collect each quota on it.
 */
#include "platform/quota/directory_quotas.h"

#include "base/ascii.h"

namespace vestra::platform::quota {
namespace stdfs = std::filesystem;
using machine::Machine;
using machine::Store;

namespace {

Store& migrated(Machine& machine) {
    machine.store().migrate("directory_quotas", {
        "CREATE TABLE directory_quotas (folder TEXT PRIMARY KEY, windows_path TEXT NOT NULL,"
        " quota_limit INTEGER NOT NULL)",
    });
    return machine.store();
}

DirectoryQuota row(const machine::Statement& q) { return {q.text(0), q.text(1), q.integer(2)}; }

}  // namespace

bool add_directory_quota(Machine& machine, const DirectoryQuota& quota) {
    Store& store = migrated(machine);
    store.prepare("INSERT INTO directory_quotas(folder, windows_path, quota_limit) VALUES(?, ?, ?)"
                  " ON CONFLICT(folder) DO NOTHING")
        .bind(1, quota.folder)
        .bind(2, quota.windows_path)
        .bind(3, quota.limit)
        .run();
    // ON CONFLICT DO NOTHING leaves an existing row as it was and changes nothing, so a second add
    // of the same folder returns false.
    return store.changes() == 1;
}

bool set_directory_quota_limit(Machine& machine, const std::string& folder, int64_t limit) {
    Store& store = migrated(machine);
    store.prepare("UPDATE directory_quotas SET quota_limit = ? WHERE folder = ?").bind(1, limit).bind(2, folder).run();
    return store.changes() == 1;
}

bool delete_directory_quota(Machine& machine, const std::string& folder) {
    Store& store = migrated(machine);
    store.prepare("DELETE FROM directory_quotas WHERE folder = ?").bind(1, folder).run();
    return store.changes() == 1;
}

std::optional<DirectoryQuota> find_directory_quota(Machine& machine, const std::string& folder) {
    auto q = migrated(machine).prepare("SELECT folder, windows_path, quota_limit FROM directory_quotas WHERE folder = ?");
    q.bind(1, folder);
    if (!q.step()) return std::nullopt;
    return row(q);
}

std::optional<DirectoryQuota> find_directory_quota_any_case(Machine& machine, const std::string& folder) {
    if (auto exact = find_directory_quota(machine, folder)) return exact;
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    // The rows whose folder begins with "parent/": from "parent/" up to "parent0".
    const std::string below = folder.substr(0, slash + 1);
    // '/' + 1 is '0', so for "drives/d/web/User1" the range is above "drives/d/web/" and below
    // "drives/d/web0": every row under that parent, deeper ones included, which the case-blind
    // comparison then filters out. The parent part must match as stored.
    const std::string past = folder.substr(0, slash) + static_cast<char>('/' + 1);
    auto q = migrated(machine).prepare(
        "SELECT folder, windows_path, quota_limit FROM directory_quotas WHERE folder > ? AND folder < ?");
    q.bind(1, below).bind(2, past);
    while (q.step())
        if (base::equal_ignoring_case(q.text(0), folder)) return row(q);
    return std::nullopt;
}

std::vector<DirectoryQuota> list_directory_quotas(Machine& machine) {
    std::vector<DirectoryQuota> all;
    auto q = migrated(machine).prepare("SELECT folder, windows_path, quota_limit FROM directory_quotas ORDER BY folder");
    while (q.step()) all.push_back(row(q));
    return all;
}

std::vector<DirectoryQuota> quotas_covering(Machine& machine, const stdfs::path& host_folder) {
    std::vector<DirectoryQuota> found;
    const stdfs::path relative = host_folder.lexically_relative(machine.root());
    // An empty relative path, or one that starts with "..", means the folder is not below the
    // machine root, so no quota covers it.
    if (relative.empty() || *relative.begin() == "..") return found;
    auto q = migrated(machine).prepare("SELECT folder, windows_path, quota_limit FROM directory_quotas WHERE folder = ?");
    stdfs::path folder;
    for (const auto& part : relative) {
        folder /= part;
        // One statement serves every prefix and is reset before each rebind. For "drives/d/web"
        // the lookups are "drives", "drives/d", "drives/d/web", so outer quotas come first.
        q.reset();
        q.bind(1, folder.generic_string());
        if (q.step()) found.push_back(row(q));
    }
    return found;
}

}  // namespace vestra::platform::quota
