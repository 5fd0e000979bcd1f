/*
 * Holds the install wizard's state apart from its widgets: the typed fields, the text shown under
 * them and whether Next and Close are enabled. next trims each field to one line and runs the
 * input checks in a fixed order. Only if all pass does it run the set-up steps, setting the
 * progress text before each one. A failing check shows a message and changes nothing else; a
 * raised base::Error ends the run through end_with_error.
 */
#include "setup/wizard.h"

#include <algorithm>

#include "base/codepage.h"
#include "platform/fs/host_file.h"
#include "setup/install_params.h"
#include "setup/single_line.h"
#include "setup/texts.h"
#include "setup/tool_files.h"
#include "setup/wizard_steps.h"

namespace vestra::setup {
namespace {

constexpr size_t kShortestName = 6;
constexpr long kHighestPort = 65535;
constexpr int kQuotasEnforced = 2;
constexpr int kQuotasOff = 0;
// The installer writes one short line; a larger file is refused unread.
constexpr uint64_t kLargestParams = 64 * 1024;

bool digits_only(std::string_view text) {
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The value of a text of digits, capped above the highest port so that a long
// text cannot overflow.
long port_value(std::string_view digits) {
    long value = 0;
    // For "99999" the value goes 9, 99, 999, 9999, then min(99999, 65536) = 65536, which
    // input_fault reports as out of range.
    for (const char c : digits) value = std::min(value * 10 + (c - '0'), kHighestPort + 1);
    return value;
}

}  // namespace

Wizard::Wizard(Tool& tool) : port(texts::kDefaultPort), tool_(tool), info_(texts::kWizardNote) {}

std::string_view Wizard::input_fault() const {
    if (character_count(user) < kShortestName) return texts::kUserTooShort;
    if (character_count(password) < kShortestName) return texts::kPasswordTooShort;
    if (port.empty()) return texts::kPortEmpty;
    if (!digits_only(port)) return texts::kPortNotDigits;
    const long value = port_value(port);
    // "0" fails here too, since its value is 0.
    if (value < 1 || value > kHighestPort) return texts::kPortOutOfRange;
    if (!platform::fs::host_file_exists(tool_.folder / texts::kParamsFileName)) return texts::kParamsMissing;
    return {};
}

void Wizard::next() {
    for (std::string* field : {&address, &port, &user, &password}) *field = first_line(*field);
    // Trimming comes first so the checks see the same text the steps will use.
    if (const std::string_view fault = input_fault(); !fault.empty()) {
        tool_.desktop.message(fault, Icon::information);
        return;
    }
    try {
        run_steps();
    } catch (const base::Error& e) {
        end_with_error(tool_.desktop, e);
    }
}

void Wizard::run_steps() {
    auto& machine = *tool_.machine;
    progress(texts::kPreparing);
    const auto params_file = tool_.folder / texts::kParamsFileName;
    const auto bytes = on_file(machine, params_file, [&] {
        auto read = platform::fs::read_host_file(params_file, kLargestParams);
        if (!read) throw base::Error(base::errors::file_not_found, "File not found");
        return *read;
    });
    const InstallParams params = parse_install_params(base::from_ansi(bytes, machine.code_page()));
    // This is set only after the parameters file was read and parsed, so a failure there leaves
    // Next and Close enabled.
    buttons_enabled_ = false;

    progress(texts::kCreatingAccount);
    steps::create_access_account(machine, user, password);
    progress(texts::kGrantingRights);
    steps::grant_read_rights(tool_.machine, tool_.folder, user);
    progress(texts::kSettingAnonymous);
    steps::set_anonymous_user(machine, params.site, user, password);
    progress(texts::kSettingBinding);
    const std::string binding = address.empty() ? steps::local_address(machine) + ":" + port + ":"
                                                : ":" + port + ":" + address;
    steps::set_binding(machine, params.site, binding);
    progress(enforce_quotas ? texts::kQuotaEnabling : texts::kQuotaDisabling);
    steps::set_quota_state(machine, enforce_quotas ? kQuotasEnforced : kQuotasOff);
    progress(texts::kSettingRole);
    steps::grant_role(machine, params, user);
    progress(texts::kSaving);
    on_file(machine, tool_.folder / texts::kLockFileName, [&] { steps::write_lock_file(machine, tool_.folder); });
    progress(texts::kFinished);
    // After the last step the wizard window is replaced by the access window.
    tool_.desktop.hide(Window::wizard);
    tool_.desktop.show(Window::access);
}

}  // namespace vestra::setup
