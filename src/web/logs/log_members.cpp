// A site's IIS logging: switching it on or off, and emptying its log folder.
#include "platform/fs/del_tree.h"
#include "base/number.h"
#include "base/pending_error.h"
#include "platform/metabase/metabase.h"
#include "frame/bodies.h"
#include "web/sites/lookups.h"
#include "web/sites/site_number.h"

namespace vestra::web::logs {
namespace {

using base::Variant;
using frame::CallContext;
namespace metabase = platform::metabase;

Variant logyn(CallContext& call, Variant& ifid, Variant& log) {
    const auto number = sites::site_number(ifid);
    if (!number) return Variant(int16_t{0});
    base::PendingError error;
    std::optional<metabase::Node> site;
    error.attempt([&] {
        site = metabase::bind(call.machine(), "IIS://127.0.0.1/W3SVC").get_object("IIsWebServer", *number);
    });
    if (error.pending()) return Variant(int16_t{0});
    // Errors from here on reach the caller.
    if (base::equals_number(log, 1)) {
        site->put("LogType", int32_t{1});
    } else if (base::equals_number(log, 0)) {
        site->put("LogType", int32_t{0});
    } else {
        return base::ok();
    }
    site->set_info();
    return base::ok();
}

// A name that stays one folder when joined into a path.
bool single_folder_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

Variant dellogfile(CallContext& call, Variant& ifid, Variant& path) {
    base::PendingError error;
    error.attempt([&] {
        // The site number and account are joined into the folder path: only a
        // site number and a single folder name may be, so that nothing outside
        // the site's log folder is ever emptied.
        const auto number = sites::site_number(ifid);
        const std::string account = base::to_text(sites::username(call, ifid));
        if (!number || !single_folder_name(account)) return;
        platform::fs::del_tree_files(call.machine(),
                                           base::to_text(path) + "\\" + account + "\\logfiles\\W3SVC" + *number);
    });
    return base::ok();
}

}  // namespace

VESTRA_BODY(logyn);
VESTRA_BODY(dellogfile);

}  // namespace vestra::web::logs
