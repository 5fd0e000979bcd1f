// The machine's processes for the panel: the list, and ending one.
#include <algorithm>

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

constexpr int32_t kNotEnded = -130152;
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

// The process id when `processid` is decimal digits only, taken as a number:
// "01532" is process 1532.
std::optional<int64_t> process_number(const Variant& processid) {
    std::string text;
    try {
        text = base::to_text(processid);
    } catch (const base::Error&) {
        return std::nullopt;
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const size_t first = std::min(text.find_first_not_of('0'), text.size() - 1);
    const std::string_view digits = std::string_view(text).substr(first);
    if (digits.size() > 10) return std::nullopt;
    return std::stoll(std::string(digits));
}

Variant stopprocess(CallContext& call, Variant& processid) {
    const auto id = process_number(processid);
    if (!id) return base::code(kNotEnded);
    for (int64_t system : kSystemHandles)
        if (*id == system) return base::code(kNotEnded);
    auto& machine = call.machine();
    base::PendingError error;
    std::optional<int64_t> own;
    error.attempt([&] { own = platform::process::own_handle(machine); });
    if (own == id) return base::code(kNotEnded);
    int32_t last = 0;
    error.attempt([&] {
        auto wmi = wmi::connect(machine, kLocalMoniker);
        const auto found =
            wmi.exec_query("SELECT * FROM Win32_Process WHERE Handle = " + wmi::wql_string(std::to_string(*id)));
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

}  // namespace vestra::admin::services
