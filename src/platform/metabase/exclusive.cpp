#include "base/error.h"
#include "platform/metabase/metabase.h"
#include "platform/metabase/tables.h"

namespace vestra::platform::metabase {

Exclusive::Exclusive(Machine& machine) : transaction_(metabase_store(machine)) {}

Exclusive::~Exclusive() {
    try {
        transaction_.commit();
    } catch (const base::Error&) {
        // Rolled back by the transaction itself: the writes inside are lost, as
        // when their own set_info fails.
    }
}

}  // namespace vestra::platform::metabase
