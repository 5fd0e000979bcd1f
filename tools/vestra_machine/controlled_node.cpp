/*
 * Sets up the COM+ and IIS parts a controlled server needs, and records them in the folder's
 * AppCLISID.ini. set_up_controlled_node reads that file first. It reuses the application key and
 * site number the file names only while the catalog and metabase still hold them, and otherwise
 * makes a new application or site. It then adds the component and the role to the application.
 * Last, it rewrites the file with the four values joined by '&' in the machine's code page, so the
 * next install finds them again.
 */
#include "tools/vestra_machine/controlled_node.h"

#include "base/codepage.h"
#include "base/error.h"
#include "base/variant.h"
#include "platform/complus/catalog.h"
#include "platform/fs/files.h"
#include "platform/metabase/metabase.h"
#include "platform/registry/class_registry.h"

namespace vestra::tools::machine_cli {
namespace {

using platform::machine::Machine;

constexpr std::string_view kProgid = "vestra_c.host";
constexpr std::string_view kApplicationName = "vestra_c";
constexpr std::string_view kRole = "VestraPageUsers";
// Metabase path of the web service; sites are its children, named by their numbers.
constexpr std::string_view kWebService = "IIS://127.0.0.1/W3SVC";
// Far above the numbers a panel asks createsite for, so that a panel's site
// never lands beside it by accident.
constexpr uint64_t kFirstSiteNumber = 100000;
// Largest unsigned 32-bit value: the upper bound handed to first_free_number.
constexpr uint64_t kLargestSiteNumber = 4294967295;
// The setup tool's default port; its wizard sets the binding the operator gives.
constexpr std::string_view kFirstBinding = ":999:";

std::string params_path(const std::string& folder) { return folder + "\\AppCLISID.ini"; }

// The fields of an AppCLISID.ini left by an earlier install; none when it is
// missing or not of four fields.
std::optional<ControlledNode> earlier_install(Machine& machine, const std::string& folder, int code_page) {
    const std::string file = params_path(folder);
    if (!platform::fs::file_exists(machine, file)) return std::nullopt;
    // The file is kept in the machine's ANSI code page and decoded before it is split.
    std::string text = base::from_ansi(platform::fs::read_file(machine, file), code_page);
    std::string fields[3];
    // Splits off three fields at the first three '&'. "K&C&S&R" gives K, C, S and leaves "R" as
    // the fourth; with fewer than three '&' there is no earlier install, and any further '&' stays
    // in the fourth field.
    for (std::string& field : fields) {
        const size_t at = text.find('&');
        if (at == std::string::npos) return std::nullopt;
        field = text.substr(0, at);
        text.erase(0, at + 1);
    }
    return ControlledNode{fields[0], fields[1], fields[2], text};
}

bool application_exists(platform::complus::Collection applications, const std::string& key) {
    // The collection is filled before its items are read, and keys are compared exactly.
    applications.populate();
    for (const auto& application : applications.items())
        if (application.key() == key) return true;
    return false;
}

std::string make_application(platform::complus::Collection applications) {
    auto& application = applications.add();
    application.set_value("Name", base::Variant(std::string(kApplicationName)));
    applications.save_changes();  // gives the application its key
    // The key is read only after save_changes.
    return application.key();
}

// Adds one object with `values` to `collection`; one already stored stays as it is.
void add(platform::complus::Collection collection, const std::vector<std::pair<const char*, std::string>>& values) {
    auto& object = collection.add();
    for (const auto& [name, value] : values) object.set_value(name, base::Variant(value));
    collection.save_changes();
}

bool site_exists(Machine& machine, const std::string& number) {
    // An empty or non-digit number counts as no site, so an unreadable field leads to a new site
    // instead of a bind on an odd path.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
    try {
        platform::metabase::bind(machine, std::string(kWebService) + "/" + number);
        return true;
    } catch (const base::Error& e) {
        // Only path_not_found means the site is absent; any other error is rethrown.
        if (e.number() != platform::metabase::errors::path_not_found) throw;
        return false;
    }
}

std::string make_site(Machine& machine, const std::string& folder) {
    auto service = platform::metabase::bind(machine, kWebService);
    // Takes the first free number from kFirstSiteNumber up to the largest 32-bit value; with none
    // free it raises already_exists.
    const auto number = service.first_free_number(kFirstSiteNumber, kLargestSiteNumber);
    if (!number) throw base::Error(platform::metabase::errors::already_exists, "no free site number");
    const std::string name = std::to_string(*number);
    auto site = service.create("IIsWebServer", name);
    site.put("ServerComment", std::string(kApplicationName));
    site.put("ServerBindings", platform::metabase::List{std::string(kFirstBinding)});
    site.put("KeyType", "IIsWebServer");
    site.set_info();
    // The root virtual directory points at the component's web folder, with read and script access
    // and an application of its own; the site is started only after both are written.
    auto root = site.create("IIsWebVirtualDir", "ROOT");
    root.put("Path", folder + "\\web");
    root.put("AccessRead", true);
    root.put("AccessScript", true);
    root.app_create(true);
    root.set_info();
    site.start();
    return name;
}

}  // namespace

ControlledNode set_up_controlled_node(Machine& machine, const std::string& folder) {
    // Fails before anything is made when vestra_c.host has no registered class; its class id
    // becomes the component.
    const auto registered = platform::registry::find_class(machine, kProgid);
    if (!registered) throw base::Error(base::errors::invalid_argument, std::string(kProgid) + " is not registered");
    const int code_page = machine.code_page();
    // The same code page is used to read the earlier file and to write the new one.
    const auto earlier = earlier_install(machine, folder, code_page);

    platform::complus::Catalog catalog(machine);
    auto applications = catalog.get_collection("Applications");
    ControlledNode node;
    // The earlier application is kept only when the file named one and the catalog still holds
    // that key; otherwise a new one is made and its key recorded.
    node.application = earlier && application_exists(applications, earlier->application) ? earlier->application
                                                                                          : make_application(applications);
    node.component = registered->clsid;
    node.role = std::string(kRole);
    // The component and the role are added on every install, whether the application is new or
    // reused.
    add(applications.get_collection("Components", node.application),
        {{"CLSID", node.component}, {"ProgID", std::string(kProgid)}});
    add(applications.get_collection("Roles", node.application), {{"Name", node.role}});
    // Same rule for the site: reused only when the earlier number still binds in the metabase.
    node.site = earlier && site_exists(machine, earlier->site) ? earlier->site : make_site(machine, folder);

    // Written in the order that earlier_install reads back: application, component, site, role.
    platform::fs::replace_file(
        machine, params_path(folder),
        base::to_ansi(node.application + "&" + node.component + "&" + node.site + "&" + node.role, code_page));
    return node;
}

}  // namespace vestra::tools::machine_cli
