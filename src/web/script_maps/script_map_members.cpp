// netstate, setaegis: the script maps of a site or one of its folders.
#include <algorithm>
#include <optional>

#include "base/item_list.h"
#include "frame/bodies.h"
#include "platform/fs/files.h"
#include "platform/provision/provision.h"
#include "platform/metabase/script_maps.h"
#include "web/settings_node/rules.h"
#include "web/sites/name_checks.h"

namespace vestra::web::script_maps {
namespace {

using base::Variant;
using frame::CallContext;
using platform::metabase::List;

constexpr int32_t kFrameworkMissing = -919125;
constexpr int32_t kNetstateWriteFailed = -910125;
constexpr int32_t kSetaegisWriteFailed = -968525;

// The framework folder `netver` names inside windir's framework folder; nullopt
// when it climbs out, cannot stand in a script map, or does not exist.
std::optional<std::string> framework_folder(CallContext& call, const Variant& netver) {
    base::PendingError error;
    std::optional<std::string> version;
    if (!error.attempt([&] { version = sites::relative_field(base::to_text(netver)); }) || !version ||
        version->empty())
        return std::nullopt;
    const std::string folder = call.machine().windir() + std::string(platform::provision::kFrameworkFolder) + *version;
    bool exists = false;
    error.attempt([&] { exists = platform::fs::folder_exists(call.machine(), folder); });
    if (!exists) return std::nullopt;
    return folder;
}

// Entries of the ASP.NET extensions (exact text, letter case counts) point at
// the framework folder; every other entry stays as it is, and no entry is added.
List pointed_at(const List& maps, std::string_view framework) {
    const auto table = platform::metabase::aspnet_extensions();
    List out;
    for (const std::string& entry : maps) {
        const std::string_view extension = std::string_view(entry).substr(0, entry.find(','));
        const auto known = std::find_if(table.begin(), table.end(),
                                        [&](const auto& e) { return e.extension == extension; });
        out.push_back(known == table.end() ? entry : platform::metabase::aspnet_script_map(*known, framework));
    }
    return out;
}

Variant netstate(CallContext& call, Variant& ifid, Variant& dirname, Variant& netver, Variant& iissapp) {
    const auto framework = framework_folder(call, netver);
    if (!framework) return base::code(kFrameworkMissing);
    base::PendingError error;
    {
        platform::metabase::Exclusive hold(call.machine());
        auto found = settings_node::find(call.machine(), error, settings_node::rules::netstate, ifid, dirname);
        if (found.code) return base::code(*found.code);
        // A list that cannot be read is not replaced.
        error.attempt([&] {
            found.node.put("ScriptMaps", pointed_at(found.node.get("ScriptMaps").list(), *framework));
        });
        error.attempt([&] { found.node.set_info(); });
        if (error.pending()) return base::code(kNetstateWriteFailed);
    }

    if (!base::to_text(iissapp).empty()) {
        std::vector<Variant> args{ifid, dirname, iissapp};
        // Its result does not change ours.
        error.attempt([&] { call.nested("iisapp", args); });
    }
    return base::ok();
}

// A text without "|" names no entry: the list stays as it was, since emptying it
// would stop the site serving its scripts.
Variant setaegis(CallContext& call, Variant& ifid, Variant& dirname, Variant& siteaegis) {
    base::PendingError error;
    auto found = settings_node::find(call.machine(), error, settings_node::rules::setaegis, ifid, dirname);
    if (found.code) return base::code(*found.code);
    const List entries = base::item_list(base::to_text(siteaegis));
    error.clear();
    if (!entries.empty()) error.attempt([&] { found.node.put("ScriptMaps", entries); });
    error.attempt([&] { found.node.set_info(); });
    return error.pending() ? base::code(kSetaegisWriteFailed) : base::ok();
}

}  // namespace

VESTRA_BODY(netstate);
VESTRA_BODY(setaegis);

}  // namespace vestra::web::script_maps
