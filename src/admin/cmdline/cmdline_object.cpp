#include "admin/cmdline/cmdline_object.h"

#include <cstdint>
#include <cstring>

#include "base/codepage.h"
#include "platform/process/process.h"

namespace vestra::admin::cmdline {
using base::Variant;
using com::MemberInfo;
using com::MemberKind;

namespace {

constexpr const char* kEmptyCommand = "命令行不能为空请重写输入...";
constexpr const char* kPipeFailed = "创建管道失败...错误提示";
constexpr const char* kStartFailed = "命令错误,请重试...";

// ASCII reads are their own text in every ANSI code page; telling them apart a
// word at a time spares the converter on the usual output.
bool ascii(std::string_view bytes) {
    uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        high |= word;
    }
    for (; i < bytes.size(); ++i) high |= static_cast<unsigned char>(bytes[i]);
    return (high & 0x8080808080808080ULL) == 0;
}

}  // namespace

CmdlineObject::CmdlineObject(std::shared_ptr<platform::machine::Machine> machine) : machine_(std::move(machine)) {}

const std::vector<MemberInfo>& CmdlineObject::members() const {
    static const std::vector<MemberInfo> list = {
        {"CommandLine", MemberKind::property_put, 1, 1, false},
        {"CommandLine", MemberKind::property_get, 0, 0, false},
        {"Outputs", MemberKind::property_get, 0, 0, false},
        {"ExecuteCommand", MemberKind::method, 0, 1, false},
    };
    return list;
}

platform::machine::Machine& CmdlineObject::machine() {
    if (!machine_) machine_ = platform::machine::Machine::open_default();
    return *machine_;
}

std::string CmdlineObject::outputs() const {
    return base::from_ansi(output_, machine_ ? machine_->code_page() : base::kDefaultCodePage);
}

std::string CmdlineObject::execute(std::string_view command_line) {
    if (!command_line.empty()) command_line_ = command_line;
    if (command_line_.empty()) return kEmptyCommand;
    const int code_page = machine().code_page();
    bool started = false;
    bool all_ascii = true;
    std::vector<Variant> args(1);
    try {
        platform::process::run_captured(machine(), command_line_, [&](std::string_view bytes) {
            if (!started) {
                started = true;
                output_.clear();
            }
            output_ += bytes;
            const bool plain = ascii(bytes);
            all_ascii = all_ascii && plain;
            args[0] = Variant(plain ? std::string(bytes) : base::from_ansi(bytes, code_page));
            events_.raise("ReceiveOutputs", args);
        });
    } catch (const platform::process::PipeError& e) {
        return kPipeFailed + std::to_string(e.number());
    } catch (const platform::process::StartError&) {
        return kStartFailed;
    }
    return all_ascii ? output_ : base::from_ansi(output_, code_page);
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
    return Variant(execute(base::to_text(args[0])));
}

}  // namespace vestra::admin::cmdline
