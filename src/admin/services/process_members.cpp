// The machine's processes for the panel: the list, and ending one.
#include "base/number.h"
#include "base/pending_error.h"
#include "frame/bodies.h"
#include "platform/process/process_table.h"
#include "platform/wmi/wmi.h"

namespace vestra::admin::services {
namespace {

using base::Variant;
using frame::CallContext;
namespace wmi = platform::wmi;

constexpr frame::ResultCode kNotEnded{-130152, "the process could not be ended"};
constexpr std::string_view kNoPathText = "未知进程路径";
constexpr std::string_view kLocalMoniker = "winmgmts:\\\\.\\root\\cimv2";
// The idle process and the kernel's: never to be ended.
constexpr int64_t kSystemHandles[] = {0, 4};

std::string working_set_text(const Variant& bytes) {
    const auto number = base::number_of(bytes);
    return base::to_text(Variant(number ? *number / 1024 : 0.0)) + "KB";
}

Variant listallprocess(CallContext& call) {
    std::string list;
    base::PendingError error;
    error.attempt([&] {
        for (const wmi::InstancePtr& p : wmi::connect(call.machine(), kLocalMoniker).instances_of("Win32_Process")) {
            const Variant& path = p->get("ExecutablePath");
            list += ";" + base::to_text(p->get("Handle")) + "," + base::to_text(p->get("Name")) + "," +
                    (path.is_text() ? path.get<std::string>() : std::string(kNoPathText)) + "," +
                    working_set_text(p->get("WorkingSetSize"));
        }
    });
    return Variant(list);
}

// The processes whose Handle is `processid` as a text, as the query compares
// it: "01532", "4.0" or " 4" name no process. The idle and kernel processes and
// the caller's own are never ended.
Variant stopprocess(CallContext& call, Variant& processid) {
    auto& machine = call.machine();
    base::PendingError error;
    std::string id;
    if (!error.attempt([&] { id = base::to_text(processid); })) return base::ok();
    for (int64_t system : kSystemHandles)
        if (id == std::to_string(system)) return base::code(kNotEnded);
    std::optional<int64_t> own;
    error.attempt([&] { own = platform::process::own_handle(machine); });
    if (own && id == std::to_string(*own)) return base::code(kNotEnded);
    int32_t last = 0;
    error.attempt([&] {
        auto wmi = wmi::connect(machine, kLocalMoniker);
        const auto found = wmi.exec_query("SELECT * FROM Win32_Process WHERE Handle = " + wmi::wql_string(id));
        for (const wmi::InstancePtr& p : found)
            error.attempt([&] {
                const auto out = wmi.exec_method(p->path().text(), "Terminate");
                last = static_cast<int32_t>(base::whole_number_of(out->get("ReturnValue")).value_or(0));
            });
    });
    return last != 0 ? base::code(kNotEnded) : base::ok();
}

}  // namespace

VESTRA_BODY(listallprocess);
VESTRA_BODY(stopprocess);
VESTRA_RESULTS(stopprocess, kNotEnded);

}  // namespace vestra::admin::services
