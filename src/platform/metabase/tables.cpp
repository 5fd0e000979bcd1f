// Nodes: one row each (ids never reused, so a stale handle cannot reach a newer
// node), unique by (parent, name) without regard to case; `owner`
// is set while a created node is not saved yet (the name is reserved, no bind
// sees it). Properties: one row per stored property, with its kind and encoded
// value. A deleted node takes its subtree and properties with it (cascade).
// Run ends: where each run of numbers taken by stored children stops, kept by
// triggers on the nodes.
#include "platform/metabase/tables.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/provision/provision.h"
#include "platform/metabase/codec.h"
#include "platform/metabase/script_maps.h"

namespace vestra::platform::metabase {
namespace {

std::string sql_text(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

std::string node_row(int id, int parent, std::string_view name, std::string_view cls) {
    return "(" + std::to_string(id) + "," + (parent ? std::to_string(parent) : "NULL") + "," + sql_text(name) + "," +
           sql_text(cls) + ")";
}

std::string property_row(int node, std::string_view name, const Value& value) {
    return "(" + std::to_string(node) + "," + sql_text(name) + "," + std::to_string(static_cast<int>(kind_of(value))) +
           "," + sql_text(encode(value)) + ")";
}

// The service-wide script maps of a new web service.
List service_script_maps(const std::string& windir) {
    const std::string inetsrv = windir + "\\system32\\inetsrv\\";
    List maps = {
        ".asp," + inetsrv + "asp.dll,5,GET,HEAD,POST,TRACE",
        ".cer," + inetsrv + "asp.dll,5,GET,HEAD,POST,TRACE",
        ".cdx," + inetsrv + "asp.dll,5,GET,HEAD,POST,TRACE",
        ".asa," + inetsrv + "asp.dll,5,GET,HEAD,POST,TRACE",
        ".idc," + inetsrv + "httpodbc.dll,5,GET,POST",
        ".shtm," + inetsrv + "ssinc.dll,5,GET,POST",
        ".shtml," + inetsrv + "ssinc.dll,5,GET,POST",
        ".stm," + inetsrv + "ssinc.dll,5,GET,POST",
    };
    const std::string framework =
        windir + std::string(provision::kFrameworkFolder) + std::string(provision::kFrameworkVersions.front());
    for (const ScriptExtension& e : aspnet_extensions()) maps.push_back(aspnet_script_map(e, framework));
    return maps;
}

std::string seed(const std::string& windir) {
    return "INSERT INTO metabase_nodes(id, parent, name, class) VALUES " +
           node_row(1, 0, "LM", "IIsComputer") + "," + node_row(2, 1, "W3SVC", "IIsWebService") + "," +
           node_row(3, 2, "Filters", "IIsFilters") + "," + node_row(4, 2, "AppPools", "IIsApplicationPools") + "," +
           node_row(5, 4, "DefaultAppPool", "IIsApplicationPool") + "," + node_row(6, 1, "MSFTPSVC", "IIsFtpService") +
           "," + node_row(7, 6, "1", "IIsFtpServer") + "," + node_row(8, 7, "ROOT", "IIsFtpVirtualDir") + ";" +
           "INSERT INTO metabase_properties(node, name, kind, value) VALUES " +
           property_row(2, "ScriptMaps", Value(service_script_maps(windir))) + "," +
           property_row(2, "AppPoolId", Value("DefaultAppPool")) + "," +
           property_row(3, "FilterLoadOrder", Value("")) + "," +
           property_row(7, "ServerComment", Value("Default FTP Site")) + "," +
           property_row(7, "ServerBindings", Value(List{":21:"})) + "," +
           property_row(8, "Path", Value("C:\\Inetpub\\ftproot")) + "," +
           property_row(8, "AccessRead", Value(true)) + ";";
}

// Whether `parent` has the stored numbered child `number` (from the number index).
std::string number_taken(std::string_view parent, std::string_view number) {
    return "EXISTS (SELECT 1 FROM metabase_nodes WHERE parent = " + std::string(parent) + " AND " +
           std::string(kNumberedChild) + " AND " + std::string(kChildNumber) + " = " + std::string(number) + ")";
}

// Trigger statements that set again whether `number` - 1 and `number` end a run
// under `parent`: the only ones whose answer changes when `number` is taken or
// freed.
std::string run_ends_around(const std::string& parent, const std::string& number) {
    return "DELETE FROM metabase_run_ends WHERE parent = " + parent + " AND number IN (" + number + " - 1, " + number +
           ");"
           "INSERT INTO metabase_run_ends(parent, number) SELECT " + parent + ", k FROM (SELECT " + number +
           " - 1 AS k UNION ALL SELECT " + number + ") WHERE " + number_taken(parent, "k") + " AND NOT " +
           number_taken(parent, "k + 1") + ";";
}

// The last number of each run of taken numbers, per parent: the first free
// number from a taken one is one past the first run end from there, found
// without passing the numbers taken in between.
std::string run_ends_step() {
    const auto numbered = [](std::string_view row) {
        return "(" + std::string(row) + ".name GLOB '[1-9]*' AND " + std::string(row) + ".name NOT GLOB '*[^0-9]*')";
    };
    return "CREATE TABLE metabase_run_ends (parent INTEGER NOT NULL, number INTEGER NOT NULL,"
           " PRIMARY KEY(parent, number)) WITHOUT ROWID;"
           "INSERT INTO metabase_run_ends(parent, number) SELECT n.parent, CAST(n.name AS INTEGER)"
           " FROM metabase_nodes n WHERE n.owner IS NULL AND " + numbered("n") + " AND NOT " +
           number_taken("n.parent", "CAST(n.name AS INTEGER) + 1") + ";"
           "CREATE TRIGGER metabase_run_ends_insert AFTER INSERT ON metabase_nodes"
           " WHEN NEW.owner IS NULL AND " + numbered("NEW") + " BEGIN " +
           run_ends_around("NEW.parent", "CAST(NEW.name AS INTEGER)") + " END;"
           "CREATE TRIGGER metabase_run_ends_delete AFTER DELETE ON metabase_nodes"
           " WHEN OLD.owner IS NULL AND " + numbered("OLD") + " BEGIN " +
           run_ends_around("OLD.parent", "CAST(OLD.name AS INTEGER)") + " END;"
           "CREATE TRIGGER metabase_run_ends_update AFTER UPDATE OF parent, name, owner ON metabase_nodes"
           " WHEN " + numbered("OLD") + " OR " + numbered("NEW") + " BEGIN " +
           run_ends_around("OLD.parent", "CAST(OLD.name AS INTEGER)") +
           run_ends_around("NEW.parent", "CAST(NEW.name AS INTEGER)") + " END";
}

const std::vector<std::string>& steps(const std::string& windir) {
    static std::mutex mutex;
    static std::map<std::string, std::vector<std::string>> by_windir;
    std::lock_guard lock(mutex);
    auto& s = by_windir[windir];
    if (s.empty()) {
        s = {
            "CREATE TABLE metabase_nodes (id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " parent INTEGER REFERENCES metabase_nodes(id) ON DELETE CASCADE,"
            " name TEXT NOT NULL COLLATE NOCASE, class TEXT NOT NULL, owner TEXT);"
            "CREATE UNIQUE INDEX metabase_nodes_by_name ON metabase_nodes(parent, name);"
            "CREATE TABLE metabase_properties (node INTEGER NOT NULL REFERENCES metabase_nodes(id) ON DELETE CASCADE,"
            " name TEXT NOT NULL COLLATE NOCASE, kind INTEGER NOT NULL, value TEXT NOT NULL,"
            " PRIMARY KEY(node, name)) WITHOUT ROWID",
            seed(windir),
            "CREATE TABLE iis_restarts (id INTEGER PRIMARY KEY, kind TEXT NOT NULL, at TEXT NOT NULL)",
            "CREATE INDEX metabase_nodes_by_number ON metabase_nodes(parent, " + std::string(kChildNumber) +
                ") WHERE " + std::string(kNumberedChild),
            run_ends_step(),
        };
    }
    return s;
}

}  // namespace

machine::Store& metabase_store(machine::Machine& machine) {
    auto& store = machine.store();
    if (store.migrated("metabase")) return store;
    const auto& text = steps(machine.setting("windir"));
    store.migrate("metabase", std::vector<std::string_view>(text.begin(), text.end()));
    return store;
}

}  // namespace vestra::platform::metabase
