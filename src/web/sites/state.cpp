// Starting and stopping a site (iisstate), restarting IIS or the server (iisreboot).
#include <optional>

#include "base/number.h"
#include "base/pending_error.h"
#include "platform/fs/files.h"
#include "platform/metabase/metabase.h"
#include "platform/process/process.h"
#include "frame/bodies.h"
#include "web/sites/result_codes.h"
#include "web/sites/site_number.h"

namespace vestra::web::sites {
namespace {

namespace metabase = platform::metabase;
using base::Variant;
using frame::CallContext;

Variant iisstate(CallContext& call, Variant& ifid, Variant& state) {
    const auto number = site_number(ifid);
    if (!number) return base::code(kStateSiteMissing);
    base::PendingError error;
    std::optional<metabase::Node> site;
    error.attempt([&] { site = metabase::bind(call.machine(), site_path(*number)); });
    if (error.pending()) return base::code(kStateSiteMissing);
    if (base::equals_number(state, 1)) {
        error.attempt([&] { site->start(); });
        return error.pending() ? base::code(kStartFailed) : base::ok();
    }
    if (base::equals_number(state, 0)) {
        error.attempt([&] { site->stop(); });
        return error.pending() ? base::code(kStopFailed) : base::ok();
    }
    return base::ok();
}

Variant iisreboot(CallContext& call, Variant& num) {
    auto& machine = call.machine();
    const std::string program = machine.setting("windir") + "\\System32\\iisreset.exe";
    bool present = false;
    base::PendingError error;
    error.attempt([&] { present = platform::fs::file_exists(machine, program); });
    if (!present) return base::code(kResetProgramMissing);
    const char* arguments = nullptr;
    if (base::equals_number(num, 1)) arguments = "";
    else if (base::equals_number(num, 0)) arguments = " /reboot";
    else return Variant(int16_t{0});
    // Not waited for; a program that does not start is not reported. The path is
    // quoted so that a windir with blanks still names the one program.
    error.attempt([&] { platform::process::start_detached(machine, "\"" + program + "\"" + arguments); });
    return base::ok();
}

}  // namespace

VESTRA_BODY(iisstate);
VESTRA_BODY(iisreboot);
VESTRA_RESULTS(iisstate, kStateSiteMissing, kStartFailed, kStopFailed);
VESTRA_RESULTS(iisreboot, kResetProgramMissing);

}  // namespace vestra::web::sites
