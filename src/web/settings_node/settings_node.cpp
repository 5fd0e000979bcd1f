/*
 * Finds or makes the metabase node a site-settings operation writes to. find checks the site
 * number, then binds the node the rule names for an empty dirname; for a given dirname it binds
 * the folder node below ROOT, creating it when the bind fails. The caller's PendingError is shared
 * and is cleared at several points, so only errors from the final steps reach the rule's after
 * handling.
 */
#include "web/settings_node/settings_node.h"

#include "web/sites/site_number.h"

namespace vestra::web::settings_node {
namespace {

using platform::metabase::bind;
using platform::metabase::Node;

constexpr std::string_view kWebService = "IIS://127.0.0.1/W3SVC";

Node bind_empty_dir_node(platform::machine::Machine& machine, EmptyDirNode which, const std::string& site) {
    switch (which) {
        case EmptyDirNode::site_by_class: return bind(machine, kWebService).get_object("iiswebserver", site);
        case EmptyDirNode::site_by_path: return bind(machine, sites::site_path(site));
        case EmptyDirNode::root: break;
    }
    // EmptyDirNode::root, and any value the switch does not match, binds the site's ROOT.
    return bind(machine, root_path(site));
}

// Below the root: a new folder node named `dirname`, made an application. Its
// failures are not the operation's to report.
void create_folder_node(Node& root, const std::string& dirname, base::PendingError& error) {
    Node folder;
    error.attempt([&] { folder = root.create("IIsWebVirtualDir", dirname); });
    error.attempt([&] { folder.put("AppFriendlyName", dirname); });
    error.attempt([&] { folder.app_create(true); });
    error.attempt([&] { folder.set_info(); });
}

}  // namespace

std::string root_path(std::string_view site) { return sites::site_path(std::string(site)) + "/ROOT"; }
std::string folder_path(std::string_view site, std::string_view dirname) {
    return root_path(site) + "/" + std::string(dirname);
}

Outcome find(platform::machine::Machine& machine, base::PendingError& error, const Rule& rule,
             const base::Variant& ifid, const base::Variant& dirname) {
    error.clear();
    const auto site = sites::site_number(ifid);
    if (!site) return {{}, rule.site_missing};
    const std::string folder = base::to_text(dirname);

    Outcome found;
    if (folder.empty()) {
        // A failed bind here gives the site-missing code whatever the rule's after setting is.
        if (!error.attempt([&] { found.node = bind_empty_dir_node(machine, rule.empty_dirname, *site); }))
            return {{}, rule.site_missing};
        return found;
    }

    const std::string path = folder_path(*site, folder);
    if (error.attempt([&] { found.node = bind(machine, path); })) {
        if (rule.prepare_existing) {
            // The name is stored by the operation's own later SetInfo.
            error.attempt([&] { found.node.put("AppFriendlyName", folder); });
            error.attempt([&] { found.node.app_create(true); });
        }
    } else {
        // The failed bind is dropped so that it does not count against the operation.
        error.clear();
        {
            Node root;
            // A ROOT that cannot be bound gives the site-missing code.
            if (!error.attempt([&] { root = bind(machine, root_path(*site)); })) return {{}, rule.site_missing};
            create_folder_node(root, folder, error);
        }
        // Creation errors are dropped: only whether the node binds afterwards counts.
        error.clear();
        error.attempt([&] { found.node = bind(machine, path); });
    }

    // Only errors from preparing an existing node or from rebinding a new one can be pending here.
    if (error.pending()) {
        switch (rule.after) {
            case AfterNode::report: return {{}, rule.node_error};
            case AfterNode::keep: break;
            case AfterNode::clear: error.clear(); break;
        }
    }
    return found;
}

}  // namespace vestra::web::settings_node
