/*
 * Tests setup::Wizard against the simulated machine from SetupMachine, with a recording desktop
 * that collects shown messages, window events and opened links. Each test fills the wizard's
 * fields, calls next(), and then reads the machine directly: the account store, file security on
 * C:\vestra\web, metabase node W3SVC/3, volume quota states, the COM+ catalog and the lock file in
 * the tool folder. Fault rules added to the machine's store make chosen platform operations fail.
 * The first of these tests shows failures the wizard passes over, and the second shows failures
 * that end the program. The last test lays out the folder with the vestra-machine install command
 * instead of the fixture's params().
 */
#include <gtest/gtest.h>

#include "base/codepage.h"
#include "platform/machine/fault_rules.h"
#include "platform/metabase/metabase.h"
#include "platform/quota/volume_quota.h"
#include "platform/security/file_security.h"
#include "platform/winnt/account_store.h"
#include "platform/winnt/directory.h"
#include "setup/texts.h"
#include "setup/wizard.h"
#include "setup_fixture.h"
#include "support/child.h"

namespace vestra::testing {
namespace {

using setup::Icon;
namespace texts = setup::texts;

// The fixture's machine has a second drive d, two IP addresses and a fixed clock, and its wizard
// has a user and password that pass the input checks.
class Wizard : public SetupMachine {
protected:
    void SetUp() override {
        SetupMachine::SetUp();
        machine->add_drive('d');
        machine->set_setting("ip_addresses", "192.168.1.5,10.1.1.1");
        // A fixed clock lets the account description's creation stamp be checked by prefix.
        machine->set_setting("clock", "1700000000");
        wizard.user = "vestrapage";
        wizard.password = "page-pass";
    }
    std::string bindings() {
        // Joins every binding entry with a trailing semicolon, so an empty list gives "" and the
        // one entry "a" gives "a;".
        const auto list = platform::metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/3").get("ServerBindings").list();
        std::string text;
        for (const auto& b : list) text += b + ";";
        return text;
    }
    std::vector<std::string> role_users() {
        platform::complus::Catalog catalog(*machine);
        // Descends from Applications into the Roles of kApplicationKey and then into the
        // UsersInRole of VestraUsers; populate() loads the collection before its keys are read.
        auto users = catalog.get_collection("Applications")
                         .get_collection("Roles", kApplicationKey)
                         .get_collection("UsersInRole", "VestraUsers");
        users.populate();
        std::vector<std::string> names;
        for (const auto& u : users.items()) names.push_back(u.key());
        return names;
    }
    bool lock_written() { return std::filesystem::exists(folder / "vestrahost.look"); }

    // Built over the fixture's tool, so it works on the same machine, folder and recording desktop
    // as the checks.
    setup::Wizard wizard{tool};
};

// Each case passes every check before the one it fails, so the table shows the order of the
// checks: user, password, port, then the parameter file.
TEST_F(Wizard, InputChecksRunInOrderAndChangeNothing) {
    const struct {
        std::string user, password, port;
        // Whether params() writes AppCLISID.ini first; the multi-byte user has it and still fails
        // on the user length.
        bool params;
        std::string_view message;
    } cases[] = {
        {"abcde", "x", "", false, texts::kUserTooShort},
        {"用户名五个", "123456", "80", true, texts::kUserTooShort},  // counted in characters
        {"abcdef", "12345", "", false, texts::kPasswordTooShort},
        {"abcdef", "123456", "", false, texts::kPortEmpty},
        {"abcdef", "123456", "80a", false, texts::kPortNotDigits},
        {"abcdef", "123456", "8.5", false, texts::kPortNotDigits},
        {"abcdef", "123456", " 80", false, texts::kPortNotDigits},
        {"abcdef", "123456", "-1", false, texts::kPortNotDigits},
        {"abcdef", "123456", "0", false, texts::kPortOutOfRange},
        {"abcdef", "123456", "65536", false, texts::kPortOutOfRange},
        {"abcdef", "123456", "99999", false, texts::kPortOutOfRange},
        {"abcdef", "123456", "99999999999999999999999", false, texts::kPortOutOfRange},
        {"abcdef", "123456", "1", false, texts::kParamsMissing},
        {"abcdef", "123456", "65535", false, texts::kParamsMissing},
    };
    for (const auto& c : cases) {
        // Removing the file each round keeps one case's file from reaching the next, so the last
        // two cases reach kParamsMissing.
        std::filesystem::remove(folder / "AppCLISID.ini");
        if (c.params) params();
        desktop.messages.clear();
        wizard.user = c.user;
        wizard.password = c.password;
        wizard.port = c.port;
        wizard.next();
        // Exactly one information box is expected; the streamed port names the failing case.
        EXPECT_EQ(desktop.messages, (std::vector<Shown>{{std::string(c.message), Icon::information}})) << c.port;
        // After a rejected input the buttons stay enabled and the note is unchanged, so the user
        // can correct the input and retry.
        EXPECT_TRUE(wizard.buttons_enabled());
        EXPECT_EQ(wizard.info(), texts::kWizardNote);
    }
    // No case created the account or raised a window event, so every input check runs before any
    // change to the machine.
    EXPECT_FALSE(platform::winnt::find_account(*machine, "abcdef"));
    EXPECT_EQ(desktop.events, std::vector<std::string>{});
}

TEST_F(Wizard, PreparesTheMachineAndHandsOverToTheAccessWindow) {
    params();
    machine->set_setting("clock", "1700000000");
    // Drive c starts at quota state 2, so the check below shows the run setting it to 0 when
    // enforce_quotas is left unset.
    platform::quota::set_volume_quota_state(*machine, 'c', 2);
    wizard.next();
    EXPECT_EQ(desktop.messages, std::vector<Shown>{});
    // The wizard hides its own window before it shows the access window.
    EXPECT_EQ(desktop.events, (std::vector<std::string>{"hide softsetup", "show clientform"}));
    EXPECT_EQ(wizard.info(), texts::kFinished);
    EXPECT_FALSE(wizard.buttons_enabled());

    const auto account = platform::winnt::find_account(*machine, "vestrapage");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->full_name, "Vestra虚拟主机被控端账号");
    // rfind(text, 0) == 0 only tests that the description starts with the text, so the part of the
    // stamp after the month is not compared.
    EXPECT_EQ(account->description.rfind("Vestra虚拟主机管理系统-被控端 创建于:2023/11/", 0), 0u) << account->description;
    EXPECT_EQ(account->user_flags, 65536);
    EXPECT_TRUE(platform::winnt::logon_user(*machine, "vestrapage", "page-pass"));
    // The new account belongs to no group.
    EXPECT_TRUE(platform::winnt::groups_of(*machine, account->id).empty());

    bool read_entry = false;
    // Searches every entry on C:\vestra\web for an allow entry bound to the new account's SID.
    for (const auto& ace : platform::security::get_file_security(*machine, "C:\\vestra\\web"))
        read_entry |= ace.sid == account->sid && ace.type == platform::security::ace_type::allow;
    EXPECT_TRUE(read_entry);

    auto site = platform::metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/3");
    EXPECT_EQ(site.get("AnonymousUserName").text(), "vestrapage");
    EXPECT_EQ(site.get("AnonymousUserPass").text(), "page-pass");
    // This test sets no port, yet the binding carries 999, and only the first of the two addresses
    // appears.
    EXPECT_EQ(bindings(), "192.168.1.5:999:;");
    EXPECT_EQ(platform::quota::volume_quota_state(*machine, 'c'), 0);
    EXPECT_EQ(platform::quota::volume_quota_state(*machine, 'd'), 0);
    EXPECT_EQ(role_users(), std::vector<std::string>{"vestrapage"});

    platform::complus::Catalog catalog(*machine);
    // The component kComponentKey has exactly one role, VestraUsers.
    auto component_roles = catalog.get_collection("Applications")
                               .get_collection("Components", kApplicationKey)
                               .get_collection("RolesForComponent", kComponentKey);
    component_roles.populate();
    ASSERT_EQ(component_roles.items().size(), 1u);
    EXPECT_EQ(component_roles.items()[0].name(), "VestraUsers");
    // vestra-machine shows the prepared machine.
    const auto shown = [&](const std::vector<std::string>& args) {
        // Runs the vestra-machine binary on the same machine root, named through VESTRA_MACHINE,
        // and returns its stdout.
        std::vector<std::string> argv{VESTRA_BIN_DIR "/vestra-machine"};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_tool(argv, {"VESTRA_MACHINE=" + machine->root().string()}).out;
    };
    EXPECT_NE(shown({"complus"}).find("  role       VestraUsers\n    user     vestrapage\n"), std::string::npos);
    EXPECT_NE(shown({"user", "vestrapage"}).find("flags        65536 (0x10000)"), std::string::npos);
    EXPECT_NE(shown({"node", "W3SVC/3"}).find("192.168.1.5:999:"), std::string::npos) << shown({"node", "W3SVC/3"});

    const std::string lock = read("vestrahost.look");
    // The lock file text is converted to code page 936 and has no trailing newline.
    EXPECT_EQ(lock, base::to_ansi("******被控锁定文件，建议您不要删除******", 936));
    EXPECT_NE(lock.back(), '\n');
}

TEST_F(Wizard, AHostNameBindsWithoutAddressAndQuotasCanBeEnforced) {
    params();
    write("vestrahost.look", "kept");
    // With the machine's address list cleared, the address part of the binding stays empty, and
    // the host name fills the third field.
    machine->set_setting("ip_addresses", "");
    wizard.address = "node.example.com";
    wizard.port = "8080";
    wizard.enforce_quotas = true;
    wizard.next();
    EXPECT_EQ(desktop.messages, std::vector<Shown>{});
    EXPECT_EQ(bindings(), ":8080:node.example.com;");
    EXPECT_EQ(platform::quota::volume_quota_state(*machine, 'd'), 2);
    EXPECT_EQ(read("vestrahost.look"), "kept");  // an existing lock file is not rewritten
    // Without an address and without a host name the binding has neither.
    wizard.address = "";
    // A second next() on the same wizard replaces the binding instead of adding a second one.
    wizard.next();
    EXPECT_EQ(bindings(), ":8080:;");
}

// Failures of account creation, metabase SetInfo and SetFileSecurity are absorbed: no message
// appears, no account or binding results, yet the role lists the user and the lock file is
// written.
TEST_F(Wizard, FailingAccountAndMetabaseCallsArePassedOver) {
    params();
    for (const auto& [layer, operation] : std::vector<std::pair<std::string, std::string>>{
             {"winnt", "Create"}, {"metabase", "SetInfo"}, {"security", "SetFileSecurity"}})
        platform::machine::add_fault_rule(machine->store(), {0, layer, operation, "*", 5, "refused"});
    wizard.next();
    EXPECT_EQ(desktop.messages, std::vector<Shown>{});
    EXPECT_FALSE(platform::winnt::find_account(*machine, "vestrapage"));
    EXPECT_EQ(bindings(), "");
    EXPECT_EQ(role_users(), std::vector<std::string>{"vestrapage"});
    EXPECT_TRUE(lock_written());
}

// Each case makes one step fail in a way the wizard does not absorb. The result is one critical
// box starting with 错误号 and a code, a single quit event, the info text of the step that was
// running, and no lock file.
TEST_F(Wizard, UncaughtFailuresShowTheErrorEndTheProgramAndLeaveNoLockFile) {
    const struct {
        std::string params;
        std::string layer, operation;
        std::string message;
        std::string info;
    } cases[] = {
        {std::string(kApplicationKey) + "&" + kComponentKey + "&3", "", "", "错误号: 9\n", std::string(texts::kPreparing)},
        {"", "wmi", "query", "错误号: -2147217407\nrefused", std::string(texts::kSettingBinding)},
        {"", "wmi", "Put_", "错误号: -2147217407\nrefused", std::string(texts::kQuotaDisabling)},
        {"", "complus", "SaveChanges", "错误号: -2147217407\nrefused", std::string(texts::kSettingRole)},
        {"", "fs", "write", "错误号: -2147217407\nrefused: C:\\vestra\\vestrahost.look", std::string(texts::kSaving)},
        {std::string(65537, 'x'), "", "", "错误号: 75\nPath/File access error (larger than 65536 bytes): C:\\vestra\\AppCLISID.ini",
         std::string(texts::kPreparing)},
        {std::string(kApplicationKey) + "&" + "{b2c3d4e5-1111-4a2b-8c3d-0000000000c1}&3&VestraUsers", "", "",
         "错误号: -2147220479\nCLSID {b2c3d4e5-1111-4a2b-8c3d-0000000000c1} not found", std::string(texts::kSettingRole)},
        {std::string(kApplicationKey) + "&" + kComponentKey + "&3&NoSuchRole", "", "", "错误号: -2146368511\n",
         std::string(texts::kSettingRole)},
    };
    for (const auto& c : cases) {
        // Rules from the previous case are cleared so each case injects only its own fault.
        platform::machine::clear_fault_rules(machine->store());
        if (!c.layer.empty())
            platform::machine::add_fault_rule(machine->store(), {0, c.layer, c.operation, "*", int32_t(0x80041001), "refused"});
        // An empty params field writes the valid file; otherwise the raw text is written, such as
        // a line without the role part, or 65537 bytes, one past the 65536 the message names.
        if (c.params.empty()) params(); else write("AppCLISID.ini", c.params);
        desktop.messages.clear();
        desktop.events.clear();
        // Each case builds its own Wizard on the shared tool instead of reusing the fixture's.
        setup::Wizard run{tool};
        run.user = "vestrapage";
        run.password = "page-pass";
        run.next();
        ASSERT_EQ(desktop.messages.size(), 1u) << c.message;
        // Only the start of the text is compared, so any detail after the expected message is
        // allowed.
        EXPECT_EQ(desktop.messages[0].text.rfind(c.message, 0), 0u) << desktop.messages[0].text;
        EXPECT_EQ(desktop.messages[0].icon, Icon::critical);
        EXPECT_EQ(desktop.events, std::vector<std::string>{"quit"});
        EXPECT_EQ(run.info(), c.info);
        EXPECT_FALSE(lock_written()) << c.message;
    }
}

TEST_F(Wizard, TheSiteButtonOpensTheProductSite) {
    wizard.open_site();
    ASSERT_EQ(desktop.opened.size(), 1u);
    // The link opens with the wizard window as its owner.
    EXPECT_EQ(desktop.opened[0].first, setup::Window::wizard);
}

// The folder that `vestra-machine component install --build controlled` lays out
// holds everything the wizard reads: it runs through to the access window, and
// the account it makes is in the role of the component the pages create.
class WizardAfterInstall : public TempMachine {};

// Installs the controlled build into C:\vestra with the command-line tool, then runs the wizard on
// a tool over that folder with port 8099.
TEST_F(WizardAfterInstall, RunsThroughOnTheFolderTheInstallCommandMade) {
    const Finished installed = run_tool({VESTRA_BIN_DIR "/vestra-machine", "component", "install", "C:\\vestra",
                                         "--build", "controlled"},
                                        {"VESTRA_MACHINE=" + machine->root().string()});
    ASSERT_EQ(installed.status, 0) << installed.err;
    machine->set_setting("ip_addresses", "192.168.1.5");
    RecordingDesktop desktop;
    setup::Tool tool{machine, win("C:\\vestra"), desktop, ""};
    setup::Wizard wizard{tool};
    wizard.user = "vestrapage";
    wizard.password = "page-pass";
    wizard.port = "8099";
    wizard.next();
    EXPECT_EQ(desktop.messages, std::vector<Shown>{});
    EXPECT_EQ(desktop.events, (std::vector<std::string>{"hide softsetup", "show clientform"}));
    EXPECT_TRUE(std::filesystem::exists(tool.folder / "vestrahost.look"));

    const auto shown = run_tool({VESTRA_BIN_DIR "/vestra-machine", "complus"},
                                {"VESTRA_MACHINE=" + machine->root().string()}).out;
    // The installed component vestra_c.host carries the role VestraPageUsers, and the wizard put
    // the account in that role.
    EXPECT_NE(shown.find("vestra_c.host\n    role     VestraPageUsers\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("  role       VestraPageUsers\n    user     vestrapage\n"), std::string::npos) << shown;
    bool site_prepared = false;
    // Every IIsWebServer child of W3SVC is checked, and at least one must exist.
    for (auto& site : platform::metabase::bind(*machine, "IIS://127.0.0.1/W3SVC").children()) {
        if (site.class_name() != "IIsWebServer") continue;
        EXPECT_EQ(site.get("AnonymousUserName").text(), "vestrapage");
        EXPECT_EQ(site.get("ServerBindings").list(), platform::metabase::List{"192.168.1.5:8099:"});
        site_prepared = true;
    }
    EXPECT_TRUE(site_prepared);
}

}  // namespace
}  // namespace vestra::testing
