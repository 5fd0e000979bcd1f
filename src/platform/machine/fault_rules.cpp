/*
 * Keeps fault rules in the store's fault_rules table and matches calls against them.
 * add_fault_rule checks the point against kFaultPoints before inserting, list_fault_rules reads
 * every row in id order, and first_matching_fault scans such a list in memory.
 */
#include "platform/machine/fault_rules.h"

#include "base/ascii.h"
#include "base/error.h"
#include "platform/machine/fault_points.h"

namespace vestra::platform::machine {

void migrate_fault_rules(Store& store) {
    // COLLATE NOCASE makes SQL comparisons on layer and operation ignore case, as the in-memory
    // match does.
    store.migrate("fault_rules", {
        "CREATE TABLE fault_rules (id INTEGER PRIMARY KEY, layer TEXT NOT NULL COLLATE NOCASE,"
        " operation TEXT NOT NULL COLLATE NOCASE, target TEXT NOT NULL, number INTEGER NOT NULL,"
        " description TEXT NOT NULL)",
        "CREATE INDEX fault_rules_by_layer ON fault_rules(layer)",
    });
}

int64_t add_fault_rule(Store& store, const FaultRule& rule) {
    // A rule naming no declared point would never fire.
    if (!is_fault_point(rule.layer, rule.operation))
        throw base::Error(static_cast<int32_t>(0x80070057),
                          "fault rule: no layer declares operation '" + rule.operation + "' of layer '" + rule.layer +
                              "' (see vestra-machine fault points)");
    store.prepare("INSERT INTO fault_rules(layer, operation, target, number, description) VALUES(?, ?, ?, ?, ?)")
        .bind(1, rule.layer)
        .bind(2, rule.operation)
        .bind(3, rule.target)
        .bind(4, rule.number)
        .bind(5, rule.description)
        .run();
    // This is the new row's id, which remove_fault_rule takes.
    return store.last_insert_id();
}

std::vector<FaultRule> list_fault_rules(Store& store) {
    std::vector<FaultRule> rules;
    // ORDER BY id gives first_matching_fault its lowest-id-first order.
    auto q = store.prepare("SELECT id, layer, operation, target, number, description FROM fault_rules ORDER BY id");
    while (q.step())
        rules.push_back({q.integer(0), q.text(1), q.text(2), q.text(3), static_cast<int32_t>(q.integer(4)), q.text(5)});
    return rules;
}

void remove_fault_rule(Store& store, int64_t id) {
    store.prepare("DELETE FROM fault_rules WHERE id = ?").bind(1, id).run();
}

void clear_fault_rules(Store& store) { store.exec("DELETE FROM fault_rules"); }

const FaultRule* first_matching_fault(const std::vector<FaultRule>& rules, std::string_view layer,
                                      std::string_view operation, std::string_view target) {
    // sqlite3_strglob takes NUL-terminated strings, so the view is copied once before the loop.
    const std::string target_text(target);
    for (const FaultRule& rule : rules) {
        if (!base::equal_ignoring_case(rule.layer, layer)) continue;
        // A rule operation of "*" takes any operation, but its layer must still match.
        if (rule.operation != "*" && !base::equal_ignoring_case(rule.operation, operation)) continue;
        // sqlite3_strglob takes the pattern first and returns 0 on a match. Its glob is
        // case-sensitive, so "*.log" does not match "A.LOG".
        if (sqlite3_strglob(rule.target.c_str(), target_text.c_str()) == 0) return &rule;
    }
    return nullptr;
}

}  // namespace vestra::platform::machine
