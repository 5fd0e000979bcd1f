// Windows services for the panel: the list with its texts, start and stop, and
// the start mode.
#include "base/number.h"
#include "base/pending_error.h"
#include "frame/bodies.h"
#include "platform/machine/system_calls.h"
#include "platform/winnt/directory.h"
#include "platform/winnt/service_object.h"
#include "platform/wmi/wmi.h"

namespace vestra::admin::services {
namespace {

using base::Variant;
using frame::CallContext;
namespace wmi = platform::wmi;

// Returned by statewinserver alone; setstatemode ignores a bad stnum and answers ok.
constexpr frame::ResultCode kBadState{-982360, "stnum is neither 0 nor 1"};

// Services the list leaves out.
constexpr std::string_view kUnlisted[] = {"RpcSs", "aspnet_state", "WmdmPmSN"};

// Pairs a value read from a service with the text the list shows for it.
struct Text {
    std::string_view value;
    std::string_view text;
};

// StartMode texts; any other mode is "禁用".
constexpr Text kModeTexts[] = {{"Auto", "自动"}, {"Manual", "手动"}};
constexpr std::string_view kOtherModeText = "禁用";
constexpr std::string_view kLocalSystem = "LocalSystem";
constexpr std::string_view kLocalSystemText = "本地系统";
// The account part after the domain's "\".
constexpr Text kAccountTexts[] = {{"NetworkService", "网络服务"}, {"LocalService", "本地服务"}};

// The ChangeStartMode argument of each `stnum` of setstatemode.
constexpr std::string_view kModesByNumber[] = {"Automatic", "Manual", "Disabled"};

std::string text_of(const wmi::Instance& instance, std::string_view property) {
    return base::to_text(instance.get(property));
}

// Compared exactly, so "Disabled", an empty mode or any differently cased value all take
// kOtherModeText.
std::string mode_text(const std::string& mode) {
    for (const Text& t : kModeTexts)
        if (mode == t.value) return std::string(t.text);
    return std::string(kOtherModeText);
}

// An account without "\" other than LocalSystem shows as it stands.
std::string account_text(const std::string& start_name) {
    if (start_name == kLocalSystem) return std::string(kLocalSystemText);
    const size_t slash = start_name.find('\\');
    if (slash == std::string::npos) return start_name;
    // The account is the piece between the first "\" and the next one or the end: "NT
    // AUTHORITY\NetworkService" gives "NetworkService", which then maps to its text.
    const std::string account = start_name.substr(slash + 1, start_name.find('\\', slash + 1) - slash - 1);
    for (const Text& t : kAccountTexts)
        if (account == t.value) return std::string(t.text);
    return account;
}

bool unlisted(const std::string& name) {
    for (std::string_view left_out : kUnlisted)
        if (name == left_out) return true;
    return false;
}

// The moniker names this computer by get_computer_name rather than ".".
wmi::Services connect_cimv2(platform::machine::Machine& machine) {
    return wmi::connect(machine, "winmgmts:\\\\" + platform::machine::get_computer_name(machine) + "\\root\\cimv2");
}

Variant listwinserver(CallContext& call) {
    std::string list;
    base::PendingError error;
    error.attempt([&] {
        for (const wmi::InstancePtr& service : connect_cimv2(call.machine()).exec_query("Select * from Win32_Service")) {
            const std::string name = text_of(*service, "Name");
            if (unlisted(name)) continue;
            // Each service adds ";" then five comma-separated fields: the name, the description, 1
            // when State is "Running" and 0 otherwise, the mode text and the account text.
            list += ";" + name + "," + text_of(*service, "Description") + "," +
                    (text_of(*service, "State") == "Running" ? "1" : "0") + "," +
                    mode_text(text_of(*service, "StartMode")) + "," + account_text(text_of(*service, "StartName"));
        }
    });
    // An empty list gives an empty Variant rather than an empty text.
    return list.empty() ? Variant() : Variant(list);
}

Variant statewinserver(CallContext& call, Variant& name, Variant& stnum) {
    // stnum 1 starts the service and 0 stops it; any other value is refused before anything is
    // bound.
    const bool start = base::equals_number(stnum, 1);
    if (!start && !base::equals_number(stnum, 0)) return base::code(kBadState);
    auto& machine = call.machine();
    base::PendingError error;
    error.attempt([&] {
        auto service = platform::winnt::ServiceObject::bind(
            machine, platform::winnt::local_computer_path(machine) + "/" + base::to_text(name));
        if (start) service.start();
        else service.stop();
    });
    // The answer is ok whatever the bind, start or stop did.
    return base::ok();
}

Variant setstatemode(CallContext& call, Variant& name, Variant& stnum) {
    const auto number = base::number_of(stnum);
    // Only exactly 1, 2 or 3 go on, so 1.5 or 0 returns ok with nothing changed. The number picks
    // kModesByNumber[number - 1]: 1 is "Automatic" and 3 is "Disabled".
    if (!number || (*number != 1 && *number != 2 && *number != 3)) return base::ok();
    const int wanted = static_cast<int>(*number);
    base::PendingError error;
    error.attempt([&] {
        auto wmi = connect_cimv2(call.machine());
        const auto found = wmi.exec_query("Select * from Win32_Service where Name = " +
                                          wmi::wql_string(base::to_text(name)));
        for (const wmi::InstancePtr& service : found) {
            const std::string path = service->path().text();
            // State is read before the mode changes and decides the follow-up: disabling a running
            // service also stops it, and setting automatic on a stopped one starts it.
            const std::string state = text_of(*service, "State");
            wmi::Instance in("__PARAMETERS");
            in.set("StartMode", std::string(kModesByNumber[wanted - 1]));
            // Each method call has its own attempt, so a refused ChangeStartMode does not keep the
            // stop or start from being tried.
            error.attempt([&] { wmi.exec_method(path, "ChangeStartMode", &in); });
            if (wanted == 3 && state == "Running") error.attempt([&] { wmi.exec_method(path, "StopService"); });
            if (wanted == 1 && state == "Stopped") error.attempt([&] { wmi.exec_method(path, "StartService"); });
        }
    });
    return base::ok();
}

}  // namespace

VESTRA_BODY(listwinserver);
VESTRA_BODY(statewinserver);
VESTRA_BODY(setstatemode);
VESTRA_RESULTS(statewinserver, kBadState);

}  // namespace vestra::admin::services
