#pragma once
// The install wizard's steps over the machine's layers. The account, rights and
// metabase steps pass over every failing call, as the wizard reports nothing
// for them; the others raise.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/machine/machine.h"
#include "setup/install_params.h"

namespace vestra::setup::steps {

using platform::machine::Machine;

// The access account: password never expires, the tool's own texts, no group.
void create_access_account(Machine& machine, const std::string& user, const std::string& password);
// Read rights for the account on the site folder `tool_folder`\web.
void grant_read_rights(const std::shared_ptr<Machine>& machine, const std::filesystem::path& tool_folder,
                       const std::string& user);
// The site's anonymous user and password.
void set_anonymous_user(Machine& machine, const std::string& site, const std::string& user,
                        const std::string& password);
// The first address of the first IP-enabled adapter that has one; "" for none.
std::string local_address(Machine& machine);
// One binding address ":" port ":" host name, replacing all the site's bindings.
void set_binding(Machine& machine, const std::string& site, const std::string& binding);
// The quota state (0 off, 2 enforced) of every volume, through Win32_QuotaSetting.
void set_quota_state(Machine& machine, int state);
// The account joins the role, and the component admits the role. Raises
// 0x80040401 when the application has no component with that exact key.
void grant_role(Machine& machine, const InstallParams& params, const std::string& user);
// The setup lock file, unless one exists.
void write_lock_file(Machine& machine, const std::filesystem::path& tool_folder);

}  // namespace vestra::setup::steps
