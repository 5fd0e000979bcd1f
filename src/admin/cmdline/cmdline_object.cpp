/*
 * Wraps a command runner as a scriptable object: members() lists the entries, call() dispatches on
 * member name and kind, and execute() runs the given or stored command on a machine opened on
 * first need. During a run, each chunk of output is appended to output_ as raw bytes and is also
 * raised as a ReceiveOutputs event carrying its decoded text. outputs() decodes the kept bytes
 * with the code page of that machine.
 */
#include "admin/cmdline/cmdline_object.h"

#include "base/codepage.h"
#include "platform/process/command_runner.h"

namespace vestra::admin::cmdline {
using base::Variant;
using com::MemberInfo;
using com::MemberKind;

namespace {

constexpr const char* kEmptyCommand = "命令行不能为空请重写输入...";

}  // namespace

CmdlineObject::CmdlineObject(std::shared_ptr<platform::machine::Machine> machine) : machine_(std::move(machine)) {}

const std::vector<MemberInfo>& CmdlineObject::members() const {
    // A function-local static that every instance shares; CommandLine is listed twice, as a put
    // that takes one argument and as a get.
    static const std::vector<MemberInfo> list = {
        {"CommandLine", MemberKind::property_put, 1, 1, false, {"CommandLine"}},
        {"CommandLine", MemberKind::property_get, 0, 0, false, {}},
        {"Outputs", MemberKind::property_get, 0, 0, false, {}},
        {"ExecuteCommand", MemberKind::method, 0, 1, false, {"CommandLine"}},
    };
    return list;
}

platform::machine::Machine& CmdlineObject::machine() {
    // The machine is opened once and kept, so a later outputs() decodes with its code page.
    if (!machine_) machine_ = platform::machine::Machine::open_default();
    return *machine_;
}

std::string CmdlineObject::outputs() const {
    // Before any machine has been opened, the kept bytes are decoded with the default code page.
    return base::from_ansi(output_, machine_ ? machine_->code_page() : base::kDefaultCodePage);
}

std::string CmdlineObject::execute(std::string_view command_line) {
    // An empty argument keeps the stored command line, so ExecuteCommand with no argument reruns
    // CommandLine.
    if (!command_line.empty()) command_line_ = command_line;
    // With nothing to run, the fixed message is returned as the result rather than raised as an
    // error.
    if (command_line_.empty()) return kEmptyCommand;
    std::vector<Variant> args(1);
    // The clearing waits for the first chunk, so a run that gives no output leaves the earlier
    // output in place.
    bool first = true;
    const platform::process::CommandRun run =
        platform::process::run_command(machine(), command_line_, [&](std::string_view bytes, const std::string& text) {
            // The kept output is that of the last run that gave any.
            if (first) output_.clear();
            first = false;
            output_ += bytes;
            args[0] = Variant(text);
            events_.raise("ReceiveOutputs", args);
        });
    // run.text is returned when the process did not start or its output was read; otherwise the
    // result is the kept output_.
    return !run.ran || run.read ? run.text : output_;
}

Variant CmdlineObject::call(const MemberInfo& member, std::vector<Variant>& args) {
    if (member.name == "CommandLine") {
        if (member.kind == MemberKind::property_put) {
            command_line_ = base::to_text(args[0]);
            return Variant();
        }
        return Variant(command_line_);
    }
    if (member.name == "Outputs") return Variant(outputs());
    // Every member not matched above is ExecuteCommand.
    return Variant(execute(base::to_text(args[0])));
}

}  // namespace vestra::admin::cmdline
