/*
 * Drives the service administration members listwinserver, statewinserver and setstatemode on a
 * TempMachine, and checks both their text answers and the service table they change. The WMI
 * Win32_Service layer underneath is then exercised directly. Helpers turn a member's result into
 * text, read one service back from the table, and cut one service's record out of the listing. The
 * listing is a chain of records, each opened by a semicolon and made of comma-separated fields, so
 * a record is found by searching for the name with its ';' before it and its ',' after it.
 */
#include <gtest/gtest.h>

#include "platform/machine/fault_rules.h"
#include "platform/services/service_table.h"
#include "platform/wmi/wmi.h"
#include "support/temp_machine.h"

namespace vestra::admin::services {
namespace {

using base::Variant;
using testing::text_of;
namespace svc = platform::services;

class Services : public testing::TempMachine {
protected:
    std::string run(std::string_view member, std::vector<Variant> args) { return text_of(call(member, std::move(args))); }
    // value() throws std::bad_optional_access for an unknown name, so a test that asks for a
    // missing service errors out instead of reading nothing.
    svc::Service service(const std::string& name) { return svc::find_service(*machine, name).value(); }
    // The listwinserver record of a service, "" when it is not listed.
    std::string record(const std::string& name) {
        const std::string list = run("listwinserver", {});
        // The leading ';' and trailing ',' keep a name from matching inside a longer name or a
        // description. The first record also opens with ';', which the AudioSrv check below relies
        // on.
        const size_t at = list.find(";" + name + ",");
        if (at == std::string::npos) return "";
        // The record runs from just past its ';' to the next ';'. For ";ab,1;cd" and the name ab,
        // at is 0 and the next ';' is at 5, so the length is 5-0-1 = 4, giving "ab,1". When no ';'
        // follows, find gives npos and substr takes the rest.
        return list.substr(at + 1, list.find(';', at + 1) - at - 1);
    }
};

TEST_F(Services, ListShowsStatesModesAndAccountsAsTexts) {
    // The fields are name, description, 1 or 0 for running, then the start mode and the logon
    // account as display texts rather than raw WMI values.
    EXPECT_EQ(record("W3SVC"),
              "W3SVC,Provides Web connectivity and administration through the Internet Information Services "
              "Manager,1,自动,本地系统");
    EXPECT_TRUE(record("Dnscache").ends_with(",1,自动,网络服务")) << record("Dnscache");
    EXPECT_TRUE(record("W32Time").ends_with(",1,自动,本地服务")) << record("W32Time");
    EXPECT_EQ(record("EasyMail"), "EasyMail,,1,自动,EasyMailSvc");  // ".\" and a local user
    EXPECT_TRUE(record("Spooler").ends_with(",0,手动,本地系统")) << record("Spooler");
    EXPECT_TRUE(record("Messenger").ends_with(",0,禁用,本地系统")) << record("Messenger");
    // A Boot start mode is listed with the same text as Disabled.
    svc::change_start_mode(*machine, "Spooler", "Boot");
    EXPECT_TRUE(record("Spooler").ends_with(",0,禁用,本地系统")) << record("Spooler");

    // Left out whatever their state.
    svc::start_service(*machine, "aspnet_state");
    // These three are never listed, even while running, as aspnet_state is after the start above.
    for (const char* hidden : {"RpcSs", "aspnet_state", "WmdmPmSN"}) EXPECT_EQ(record(hidden), "") << hidden;
    // Position 0 means AudioSrv's record opens the text, so the records are not re-sorted.
    EXPECT_EQ(run("listwinserver", {}).find(";AudioSrv,"), 0u);  // WMI's order

    // Failing the wmi connect step makes listwinserver return an empty value rather than a text.
    platform::machine::add_fault_rule(machine->store(), {0, "wmi", "connect", "*", 1234, "unreachable"});
    EXPECT_TRUE(call("listwinserver", {}).value.is_empty());
}

TEST_F(Services, StateWinServerStartsAndStops) {
    // The state is read as a number whether it comes as text or as an integer: 0 stops and 1
    // starts. The name matches without regard to case.
    EXPECT_EQ(run("statewinserver", {Variant("W3SVC"), Variant("0")}), "1");
    EXPECT_FALSE(service("W3SVC").running);
    EXPECT_EQ(run("statewinserver", {Variant("w3svc"), Variant(int16_t{1})}), "1");
    EXPECT_TRUE(service("W3SVC").running);
    // Any state other than 0 or 1, including a fraction or a non-number, is answered -982360.
    for (const Variant& bad : {Variant("2"), Variant("x"), Variant("0.5")})
        EXPECT_EQ(run("statewinserver", {Variant("W3SVC"), bad}), "-982360");
    // Unknown, refused or not nameable: 1, nothing changes.
    EXPECT_EQ(run("statewinserver", {Variant("NoSuch"), Variant("1")}), "1");
    // RpcSs is refused: the answer is still 1, but the service keeps running.
    EXPECT_EQ(run("statewinserver", {Variant("RpcSs"), Variant("0")}), "1");
    EXPECT_TRUE(service("RpcSs").running);
    // Names that carry path separators or parent steps are not acted on, so the W3SVC at their end
    // stays running.
    EXPECT_EQ(run("statewinserver", {Variant("x/../W3SVC"), Variant("0")}), "1");
    EXPECT_EQ(run("statewinserver", {Variant("..\\W3SVC"), Variant("0")}), "1");
    EXPECT_TRUE(service("W3SVC").running);
}

TEST_F(Services, SetStateModeChangesTheModeAndTheStateThatGoesWithIt) {
    // Mode 3 disables the service and stops it, 2 makes it manual and leaves it stopped, and 1
    // makes it automatic and starts it.
    EXPECT_EQ(run("setstatemode", {Variant("W3SVC"), Variant("3")}), "1");
    EXPECT_EQ(service("W3SVC").start_mode, "Disabled");
    EXPECT_FALSE(service("W3SVC").running);
    EXPECT_EQ(run("setstatemode", {Variant("W3SVC"), Variant("2")}), "1");
    EXPECT_EQ(service("W3SVC").start_mode, "Manual");
    EXPECT_FALSE(service("W3SVC").running);
    EXPECT_EQ(run("setstatemode", {Variant("W3SVC"), Variant(int32_t{1})}), "1");
    EXPECT_EQ(service("W3SVC").start_mode, "Auto");
    EXPECT_TRUE(service("W3SVC").running);

    // Neither a quote that would widen a WQL filter, nor a trailing backslash, nor an unknown name
    // changes any service. The checks on W3SVC and Schedule below show this, though each call
    // answers 1.
    for (const char* odd : {"x' or Name <> '", "W3SVC\\", "NoSuch"})
        EXPECT_EQ(run("setstatemode", {Variant(odd), Variant("3")}), "1") << odd;
    // Mode 4 also answers 1 but leaves the start mode as it was.
    EXPECT_EQ(run("setstatemode", {Variant("W3SVC"), Variant("4")}), "1");
    EXPECT_EQ(service("W3SVC").start_mode, "Auto");
    EXPECT_EQ(service("Schedule").start_mode, "Auto");
}

TEST_F(Services, WmiReadsAutoWhereItTakesAutomatic) {
    auto wmi = platform::wmi::connect(*machine, "winmgmts:");
    // The lambda reuses one parameter object and sets only StartMode on each call.
    platform::wmi::Instance in("__PARAMETERS");
    auto change = [&](const char* mode) {
        in.set("StartMode", mode);
        return wmi.exec_method("Win32_Service.Name='Spooler'", "ChangeStartMode", &in)->get("ReturnValue");
    };
    // ChangeStartMode accepts Automatic but stores and reports Auto; passing Auto itself is
    // answered 21.
    EXPECT_EQ(change("Automatic"), Variant(int32_t{0}));
    EXPECT_EQ(wmi.get("Win32_Service.Name='Spooler'")->get("StartMode"), Variant("Auto"));
    EXPECT_EQ(change("Auto"), Variant(int32_t{21}));
    EXPECT_EQ(wmi.exec_method("Win32_Service.Name='Spooler'", "StartService")->get("ReturnValue"), Variant(int32_t{0}));
    // A second StartService on a service already running answers 10 instead of 0.
    EXPECT_EQ(wmi.exec_method("Win32_Service.Name='Spooler'", "StartService")->get("ReturnValue"), Variant(int32_t{10}));
    // Once disabled, the service can still be stopped, but a start answers 14.
    change("Disabled");
    EXPECT_EQ(wmi.exec_method("Win32_Service.Name='Spooler'", "StopService")->get("ReturnValue"), Variant(int32_t{0}));
    EXPECT_EQ(wmi.exec_method("Win32_Service.Name='Spooler'", "StartService")->get("ReturnValue"), Variant(int32_t{14}));
}

}  // namespace
}  // namespace vestra::admin::services
