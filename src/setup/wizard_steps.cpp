/*
 * Carries out the install wizard's set-up steps on a machine: a local account, read rights on the
 * site folder, and the site's anonymous user and binding in the metabase. It also sets the
 * volumes' quota state through WMI, adds a COM+ role for the account and writes the lock file. The
 * account, rights and metabase steps run their calls inside a PendingError, so a failing call
 * skips whatever needs its result and the step still returns normally. The quota, role and
 * lock-file steps let errors rise to the wizard.
 */
#include "setup/wizard_steps.h"

#include <optional>

#include "accounts/windows/account_names.h"
#include "accounts/windows/local_account.h"
#include "base/codepage.h"
#include "base/pending_error.h"
#include "frame/call_context.h"
#include "platform/complus/catalog.h"
#include "platform/fs/host_file.h"
#include "platform/fs/paths.h"
#include "platform/machine/system_calls.h"
#include "platform/metabase/metabase.h"
#include "platform/wmi/wmi.h"
#include "setup/texts.h"
#include "web/permissions/folder_permissions.h"

namespace vestra::setup::steps {
namespace {

constexpr int32_t kPasswordNeverExpires = 0x10000;
constexpr int32_t kComponentNotFound = static_cast<int32_t>(0x80040401);
constexpr int kReadRights = 1;
constexpr std::string_view kWebService = "IIS://127.0.0.1/W3SVC";

// The site number goes into a metabase path: digits only, or the bind fails.
std::string site_path(const std::string& site) {
    // A site that is not a number raises bad_path before any bind; callers running this inside
    // attempt then stop there.
    if (!accounts::windows::site_number(base::Variant(site)))
        throw base::Error(platform::metabase::errors::bad_path, "not a site number: " + site);
    return std::string(kWebService) + "/" + site;
}

}  // namespace

void create_access_account(Machine& machine, const std::string& user, const std::string& password) {
    base::PendingError passed_over;
    const accounts::windows::AccountTexts texts{
        [] { return std::string(texts::kAccountFullName); },
        [&] { return std::string(texts::kAccountDescription) + accounts::windows::now_text(machine); }};
    accounts::windows::create_local_account(machine, base::Variant(user), password, texts, kPasswordNeverExpires,
                                            passed_over);
}

void grant_read_rights(const std::shared_ptr<Machine>& machine, const std::filesystem::path& tool_folder,
                       const std::string& user) {
    base::PendingError passed_over;
    passed_over.attempt([&] {
        // The site folder is the tool folder's web sub-folder, translated to a path on the
        // machine. A nullopt raises path_not_found, which attempt takes up, so the rights step
        // ends quietly.
        const auto folder = platform::fs::windows_path_of(*machine, tool_folder / texts::kSiteFolder);
        if (!folder) throw base::Error(base::errors::path_not_found, "the site folder is not on the machine");
        // A controlled session over the tool folder and a call context let the step call
        // vestraiisCacls the way a member call would; the level is kReadRights.
        frame::Session session(frame::Build::controlled, tool_folder, machine);
        frame::CallContext call(session, {});
        base::Variant path(*folder), account(user), domain(platform::machine::get_computer_name(*machine)),
            level(int16_t{kReadRights});
        web::permissions::vestraiisCacls(call, path, account, domain, level);
    });
}

void set_anonymous_user(Machine& machine, const std::string& site, const std::string& user,
                        const std::string& password) {
    base::PendingError passed_over;
    std::optional<platform::metabase::Node> service, server;
    passed_over.attempt([&] { service = platform::metabase::bind(machine, kWebService); });
    if (!service) return;
    passed_over.attempt([&] {
        // This is called only to raise on a site that is not a number, which leaves server empty
        // so nothing is written.
        site_path(site);
        server = service->get_object("IIsWebServer", site);
    });
    if (!server) return;
    passed_over.attempt([&] { server->put("AnonymousUserName", user); });
    passed_over.attempt([&] { server->put("AnonymousUserPass", password); });
    // Each put is attempted on its own, and set_info runs even when a put failed.
    passed_over.attempt([&] { server->set_info(); });
}

std::string local_address(Machine& machine) {
    auto wmi = platform::wmi::connect(machine, "winmgmts:\\\\.\\root\\cimv2");
    for (const auto& adapter :
         wmi.exec_query("Select IPAddress from Win32_NetworkAdapterConfiguration Where IPEnabled=TRUE")) {
        const base::Variant& addresses = adapter->get("IPAddress");
        // Adapters whose IPAddress is empty or not an array are skipped. From the first other
        // adapter only the first address is taken, whatever its kind.
        if (addresses.is<base::Array>() && !addresses.get<base::Array>().empty())
            return base::to_text(addresses.get<base::Array>().front());
    }
    return "";
}

void set_binding(Machine& machine, const std::string& site, const std::string& binding) {
    base::PendingError passed_over;
    std::optional<platform::metabase::Node> server;
    passed_over.attempt([&] { server = platform::metabase::bind(machine, site_path(site)); });
    if (!server) return;
    // The list holds only this binding, so it replaces the site's earlier bindings rather than
    // adding to them.
    passed_over.attempt([&] { server->put("ServerBindings", platform::metabase::List{binding}); });
    passed_over.attempt([&] { server->set_info(); });
}

void set_quota_state(Machine& machine, int state) {
    auto wmi = platform::wmi::connect(machine, "winmgmts:{impersonationLevel=impersonate}!\\\\.\\root\\cimv2");
    for (const auto& volume : wmi.exec_query("Select * from Win32_QuotaSetting")) {
        // The path's closing backslash doubled for the query.
        const std::string query = "Select * from Win32_QuotaSetting Where VolumePath = '" +
                                  base::to_text(volume->get("VolumePath")) + "\\'";
        // Each volume from the first query is queried again by its path, and each setting found
        // gets the new State and is written back with put.
        for (const auto& setting : wmi.exec_query(query)) {
            setting->set("State", int32_t{state});
            wmi.put(*setting);
        }
    }
}

void grant_role(Machine& machine, const InstallParams& params, const std::string& user) {
    platform::complus::Catalog catalog(machine);
    auto applications = catalog.get_collection("Applications");
    applications.populate();
    auto roles = applications.get_collection("Roles", params.application);
    // The new role is named params.role. The account joins it through the role's UsersInRole
    // collection, which is saved before the component is looked up.
    auto& role = roles.add();
    role.set_value("Name", base::Variant(params.role));
    auto users = roles.get_collection("UsersInRole", role.key());
    users.add().set_value("User", base::Variant(user));
    users.save_changes();
    auto components = applications.get_collection("Components", params.application);
    components.populate();
    for (const auto& component : components.items()) {
        // Keys are compared as exact text, so a key that differs only in case does not match, and
        // the loop then ends in the raise below.
        if (component.key() != params.component) continue;
        auto component_roles = components.get_collection("RolesForComponent", params.component);
        component_roles.add().set_value("Name", base::Variant(role.name()));
        component_roles.save_changes();
        return;
    }
    throw base::Error(kComponentNotFound, "CLSID " + params.component + " not found");
}

void write_lock_file(Machine& machine, const std::filesystem::path& tool_folder) {
    platform::fs::create_new_host_file(machine, tool_folder / texts::kLockFileName,
                                       base::to_ansi(texts::kLockFileText, machine.code_page()), 0644);
}

}  // namespace vestra::setup::steps
