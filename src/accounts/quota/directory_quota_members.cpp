// addquota, editquota, delquota: directory quotas through the directory quota
// program, each command waited for; its exit code and any failure after the
// program check are passed over.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "accounts/quota/dirquota_command.h"
#include "accounts/windows/account_work_lock.h"
#include "base/pending_error.h"
#include "platform/fs/files.h"
#include "platform/process/process.h"
#include "frame/bodies.h"

namespace vestra::accounts::quota {
namespace {

using base::Variant;
using frame::CallContext;

constexpr frame::ResultCode kNoProgram{-226250, "dirquota.exe is missing from windir\\System32"};

// The program's full Windows path, or nullopt when it is not there.
std::optional<std::string> program(CallContext& call) {
    const std::string path = call.machine().windir() + "\\System32\\dirquota.exe";
    if (!platform::fs::file_exists(call.machine(), path)) return std::nullopt;
    return path;
}

// Checks for the program, then runs the lines in order, each after the one
// before has ended, in the turn of the account whose home folder `path` is. An
// empty line (a limit that is no number) starts nothing.
Variant run(CallContext& call, const Variant& path, const std::function<std::vector<std::string>()>& build) {
    base::PendingError error;
    std::optional<std::string> exe;
    if (!error.attempt([&] { exe = program(call); }) || !exe) return base::code(kNoProgram);
    std::string folder;
    error.attempt([&] { folder = base::to_text(path); });
    const windows::AccountWorkLock turn(call.machine(), windows::account_of_home(folder));
    std::vector<std::string> lines;
    error.attempt([&] { lines = build(); });
    for (const std::string& line : lines)
        if (!line.empty())
            error.attempt([&] { platform::process::run_and_wait(call.machine(), platform::process::quoted_argument(*exe) + " " + line); });
    return base::ok();
}

std::string path_option(const Variant& path, const Variant& tph) {
    return "/Path:" + platform::process::quoted_argument(quota_target(base::to_text(path), base::to_text(tph)));
}

std::string with_limit(const Variant& spnum, const std::string& before, const std::string& after) {
    const auto digits = limit_digits(spnum);
    return digits ? before + " /limit:" + *digits + "mb" + after : std::string();
}

Variant addquota(CallContext& call, Variant& path, Variant& spnum, Variant& tph) {
    return run(call, path, [&] {
        const std::string target = path_option(path, tph);
        return std::vector<std::string>{with_limit(spnum, "Quota Add " + target, ""),
                                        "Quota Modify " + target + " /Reset-PeakUsage"};
    });
}

Variant editquota(CallContext& call, Variant& path, Variant& spnum, Variant& tph) {
    return run(call, path, [&] {
        return std::vector<std::string>{with_limit(spnum, "Quota Modify " + path_option(path, tph), " /Reset-PeakUsage")};
    });
}

Variant delquota(CallContext& call, Variant& path, Variant& tph) {
    return run(call, path, [&] { return std::vector<std::string>{"Quota Delete " + path_option(path, tph) + " /Quiet"}; });
}

}  // namespace

VESTRA_BODY(addquota);
VESTRA_BODY(editquota);
VESTRA_BODY(delquota);
VESTRA_RESULTS(addquota, kNoProgram);
VESTRA_RESULTS(editquota, kNoProgram);
VESTRA_RESULTS(delquota, kNoProgram);

}  // namespace vestra::accounts::quota
