#include "platform/machine/fault_points.h"

#include "base/text.h"

namespace vestra::platform::machine {

bool is_fault_point(std::string_view layer, std::string_view operation) {
    for (const FaultPointName& point : kFaultPoints)
        if (base::same_text(point.layer, layer) && (operation == "*" || base::same_text(point.operation, operation)))
            return true;
    return false;
}

}  // namespace vestra::platform::machine
