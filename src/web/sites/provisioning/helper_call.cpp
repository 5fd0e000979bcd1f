#include "web/sites/provisioning/helper_call.h"

#include "base/number.h"
#include "frame/dispatch.h"

namespace vestra::web::sites::provisioning {

base::Variant call_helper(frame::CallContext& call, std::string_view name, std::vector<base::Variant> args) {
    return frame::run_member(call.session(), name, false, args, {});
}

bool is_one(const base::Variant& result) { return base::equals_number(result, 1); }

}  // namespace vestra::web::sites::provisioning
