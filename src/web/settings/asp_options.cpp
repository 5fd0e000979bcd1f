// The ASP switches of a site or one of its folders: parent paths, debugging and
// what the browser is told of a script error.
#include "base/number.h"
#include "frame/bodies.h"
#include "web/settings/script_error_message.h"
#include "web/settings_node/rules.h"

namespace vestra::web::settings {
namespace {

using base::Variant;
using frame::CallContext;

Variant asphpath(CallContext& call, Variant& ifid, Variant& dirname, Variant& state) {
    base::PendingError error;
    auto found = settings_node::find(call.machine(), error, settings_node::rules::asphpath, ifid, dirname);
    if (found.code) return base::code(*found.code);
    // Only a state equal to the number 0 turns parent paths off; every other value, 2 included,
    // turns them on.
    error.attempt([&] { found.node.put("AspEnableParentPaths", !base::equals_number(state, 0)); });
    error.attempt([&] { found.node.set_info(); });
    // The result is ok once the node is found; a failed put or save is held in error but is not
    // turned into a code.
    return base::ok();
}

Variant aspdebug(CallContext& call, Variant& ifid, Variant& dirname, Variant& clnum, Variant& state) {
    base::PendingError error;
    auto found = settings_node::find(call.machine(), error, settings_node::rules::aspdebug, ifid, dirname);
    if (found.code) return base::code(*found.code);
    // A state other than 0 or 1 leaves value empty, so nothing is put and the node is only saved
    // as it was found.
    std::optional<bool> value;
    if (base::equals_number(state, 0)) value = false;
    else if (base::equals_number(state, 1)) value = true;
    if (value) {
        // clnum picks the flags: 1 the client one, 2 the server one, 3 both. For example, clnum 3
        // with state 1 writes true to both AppAllowClientDebug and AppAllowDebugging.
        const bool client = base::equals_number(clnum, 1) || base::equals_number(clnum, 3);
        const bool server = base::equals_number(clnum, 2) || base::equals_number(clnum, 3);
        if (client) error.attempt([&] { found.node.put("AppAllowClientDebug", *value); });
        if (server) error.attempt([&] { found.node.put("AppAllowDebugging", *value); });
    }
    error.attempt([&] { found.node.set_info(); });
    return base::ok();
}

Variant errscriptts(CallContext& call, Variant& ifid, Variant& dirname, Variant& message) {
    base::PendingError error;
    auto found = settings_node::find(call.machine(), error, settings_node::rules::errscriptts, ifid, dirname);
    if (found.code) return base::code(*found.code);
    const std::string text = base::to_text(message);
    // No message of the caller's: the browser gets the detailed error.
    const bool detailed = text.empty();
    error.attempt([&] { found.node.put("AspScriptErrorSentToBrowser", detailed); });
    error.attempt([&] {
        // With no message, the schema's default text is stored, so the node holds a message in
        // either case.
        found.node.put("AspScriptErrorMessage", detailed ? default_script_error_message() : text);
    });
    error.attempt([&] { found.node.set_info(); });
    return base::ok();
}

}  // namespace

VESTRA_BODY(asphpath);
VESTRA_BODY(aspdebug);
VESTRA_BODY(errscriptts);
// These are the codes each operation may return besides ok: the shared site-missing code and the
// node-failure code from its own rule.
VESTRA_RESULTS(asphpath, settings_node::rules::kSiteMissing, settings_node::rules::kAsphpathNodeFailed);
VESTRA_RESULTS(aspdebug, settings_node::rules::kSiteMissing, settings_node::rules::kAspdebugNodeFailed);
VESTRA_RESULTS(errscriptts, settings_node::rules::kSiteMissing, settings_node::rules::kErrscripttsNodeFailed);

}  // namespace vestra::web::settings
