/*
 * Checks a rule's layer and operation against kFaultPoints by a linear scan that ignores case,
 * where "*" accepts any operation of a declared layer.
 */
#include "platform/machine/fault_points.h"

#include "base/ascii.h"

namespace vestra::platform::machine {

bool is_fault_point(std::string_view layer, std::string_view operation) {
    for (const FaultPointName& point : kFaultPoints)
        if (base::equal_ignoring_case(point.layer, layer) && (operation == "*" || base::equal_ignoring_case(point.operation, operation)))
            return true;
    return false;
}

}  // namespace vestra::platform::machine
