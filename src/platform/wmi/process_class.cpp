// Win32_Process over the machine's process table, with Terminate. Handle is a
// text, as WMI gives it, and WorkingSetSize the decimal text of a 64-bit number.
#include "platform/process/process_table.h"
#include "platform/wmi/syntax.h"
#include "platform/wmi/wmi.h"

namespace vestra::platform::wmi {
namespace {

constexpr const char* kClass = "Win32_Process";

// Handle holds the record's handle as decimal text, the key form, and ProcessId holds the same
// number as a 32-bit integer.
InstancePtr process_instance(const process::ProcessRecord& record) {
    auto instance = std::make_shared<Instance>(kClass, std::vector<std::string>{"Handle"});
    instance->set("Handle", std::to_string(record.handle))
        .set("ProcessId", static_cast<int32_t>(record.handle))
        .set("Name", record.name)
        .set("Caption", record.name)
        .set("ExecutablePath", record.executable_path ? Variant(*record.executable_path) : Variant(base::Null{}))
        .set("CommandLine", record.command_line)
        .set("WorkingSetSize", std::to_string(record.working_set));
    return instance;
}

// A Handle key as a process number; nullopt for anything but decimal digits.
std::optional<int64_t> handle_of(const ObjectPath& path) {
    const Variant key = path.key("Handle");
    // Only a path with exactly the one Handle key qualifies. Its value may be text or an int32, so
    // Handle='4' and Handle=4 are both accepted.
    if (path.keys.size() != 1 || !(key.is_text() || key.is<int32_t>())) return std::nullopt;
    const std::string text = base::to_text(key);
    // At most ten digits keeps std::stoll within int64. Signs, blanks and hex such as "0x4" are
    // refused.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

// A nullptr result makes Services::get report not_found and makes the WQL key shortcut return no
// rows.
InstancePtr get_process(Machine& machine, const ObjectPath& path) {
    const auto handle = handle_of(path);
    if (!handle) return nullptr;
    const auto record = process::find_process(machine, *handle);
    return record ? process_instance(*record) : nullptr;
}

// The method name is checked before the path, and the input parameters are ignored. A nullopt
// outcome from terminate_process becomes not_found; any other outcome's numeric value becomes the
// ReturnValue.
InstancePtr call_method(Machine& machine, const ObjectPath& target, std::string_view method, const Instance&) {
    if (!syntax::same_name(method, "Terminate"))
        throw base::Error(errors::invalid_method, "Invalid method: " + std::string(method));
    const auto handle = handle_of(target);
    if (!handle) throw base::Error(errors::invalid_method, "the method needs an instance of Win32_Process");
    const auto outcome = process::terminate_process(machine, *handle);
    if (!outcome) throw base::Error(errors::not_found, "Not found: " + target.text());
    auto out = std::make_shared<Instance>("__PARAMETERS");
    out->set("ReturnValue", static_cast<int32_t>(*outcome));
    return out;
}

}  // namespace

Provider process_provider() {
    Provider p;
    p.class_name = kClass;
    p.keys = {"Handle"};
    p.instances = [](Machine& machine) {
        std::vector<InstancePtr> all;
        for (const process::ProcessRecord& record : process::list_processes(machine))
            all.push_back(process_instance(record));
        return all;
    };
    // With get set, GetObject and a "WHERE Handle=..." query look up one process instead of
    // listing the whole table.
    p.get = get_process;
    p.method = call_method;
    return p;
}

}  // namespace vestra::platform::wmi
