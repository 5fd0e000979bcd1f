#pragma once
// Fault rules: (layer, operation, target pattern) -> an error that the named
// platform call raises instead of doing its work, so that every failure path of
// the operations can be reached on purpose.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/store.h"

namespace vestra::platform::machine {

struct FaultRule {
    int64_t id = 0;
    std::string layer;      // "metabase", "fs", "winnt", ... (any case)
    std::string operation;  // "SetInfo", "write", ... (any case); "*" for every operation
    std::string target;     // a glob pattern over the call's target, "*" for all
    int32_t number = 0;     // the raised error's number
    std::string description;
};

void migrate_fault_rules(Store& store);
// Raises an error when the rule names no declared fault point (fault_points.h).
int64_t add_fault_rule(Store& store, const FaultRule& rule);
std::vector<FaultRule> list_fault_rules(Store& store);
void remove_fault_rule(Store& store, int64_t id);
void clear_fault_rules(Store& store);
// The first rule of `rules` (as listed: lowest id first) that names this call, or null.
const FaultRule* first_matching_fault(const std::vector<FaultRule>& rules, std::string_view layer,
                                      std::string_view operation, std::string_view target);

}  // namespace vestra::platform::machine
