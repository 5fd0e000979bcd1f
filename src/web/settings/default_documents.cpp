// setdoc: the default documents of a site or one of its folders.
#include "frame/bodies.h"
#include "web/settings_node/rules.h"

namespace vestra::web::settings {
namespace {

using base::Variant;
using frame::CallContext;

constexpr std::string_view kDefaultDocuments = "index.htm,index.html,index.asp,index.aspx,index.php";

// The names are stored as given: IIS itself skips a name it cannot find.
Variant setdoc(CallContext& call, Variant& ifid, Variant& dirname, Variant& doc) {
    base::PendingError error;
    auto found = settings_node::find(call.machine(), error, settings_node::rules::setdoc, ifid, dirname);
    if (found.code) return base::code(*found.code);
    error.attempt([&] {
        std::string documents = base::to_text(doc);
        if (documents.empty()) documents = kDefaultDocuments;
        found.node.put("defaultdoc", documents);
    });
    error.attempt([&] { found.node.set_info(); });
    return base::ok();
}

}  // namespace

VESTRA_BODY(setdoc);
VESTRA_RESULTS(setdoc, settings_node::rules::kSiteMissing, settings_node::rules::kSetdocNodeFailed);

}  // namespace vestra::web::settings
