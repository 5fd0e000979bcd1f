// Scheduled jobs for the panel, added and deleted through at.exe. The program is
// started without waiting and its outcome is not looked at.
#include "admin/services/job_command.h"
#include "base/pending_error.h"
#include "frame/bodies.h"
#include "platform/fs/files.h"
#include "platform/process/process.h"

namespace vestra::admin::services {
namespace {

using base::Variant;
using frame::CallContext;

// Returned by tasks and deltasks before any command is built when windir\System32 holds no at.exe.
constexpr frame::ResultCode kNoScheduler{-226259, "at.exe is missing from windir\\System32"};

// The path of at.exe, when the system folder holds it.
std::optional<std::string> scheduler_program(platform::machine::Machine& machine) {
    const std::string path = machine.windir() + "\\System32\\at.exe";
    // found starts false, so a check that does not complete counts the program as missing.
    bool found = false;
    base::PendingError error;
    error.attempt([&] { found = platform::fs::file_exists(machine, path); });
    if (!found) return std::nullopt;
    return path;
}

void start(platform::machine::Machine& machine, const std::string& command_line) {
    base::PendingError error;
    error.attempt([&] { platform::process::start_detached(machine, command_line); });
}

// A value to_text rejects becomes empty text, which the command builders treat as absent: no
// /interactive, every day of the week, or no job number.
std::string text(const Variant& value) {
    try {
        return base::to_text(value);
    } catch (const base::Error&) {
        return {};
    }
}

Variant tasks(CallContext& call, Variant& times, Variant& tactive, Variant& tevery, Variant& pathpro) {
    auto& machine = call.machine();
    const auto program = scheduler_program(machine);
    if (!program) return base::code(kNoScheduler);
    // ok is returned once start returns, whatever the started program does afterwards.
    start(machine, add_job_command(*program, text(times), text(tactive), text(tevery), text(pathpro)));
    return base::ok();
}

Variant deltasks(CallContext& call, Variant& taskid) {
    auto& machine = call.machine();
    const auto program = scheduler_program(machine);
    if (!program) return base::code(kNoScheduler);
    start(machine, delete_job_command(*program, text(taskid)));
    return base::ok();
}

}  // namespace

VESTRA_BODY(tasks);
VESTRA_BODY(deltasks);
VESTRA_RESULTS(tasks, kNoScheduler);
VESTRA_RESULTS(deltasks, kNoScheduler);

}  // namespace vestra::admin::services
