#pragma once
// The class `cmdline`: runs one command line as a hidden process, raises
// ReceiveOutputs with the text of each read of its output, and keeps the whole
// output of the last run that started.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "com/events.h"
#include "com/object.h"
#include "platform/machine/machine.h"

namespace vestra::admin::cmdline {

class CmdlineObject : public com::Object {
public:
    // Without a machine, the process's default machine is opened on first use.
    explicit CmdlineObject(std::shared_ptr<platform::machine::Machine> machine = nullptr);

    std::string_view class_name() const override { return "cmdline"; }
    const std::vector<com::MemberInfo>& members() const override;
    com::EventSource* events() override { return &events_; }

    // ExecuteCommand: runs `command_line` when it is not empty, else the stored one;
    // the output, or one of the three messages.
    std::string execute(std::string_view command_line = {});
    const std::string& command_line() const { return command_line_; }
    std::string outputs() const;

protected:
    base::Variant call(const com::MemberInfo& member, std::vector<base::Variant>& args) override;

private:
    platform::machine::Machine& machine();

    std::shared_ptr<platform::machine::Machine> machine_;
    com::EventSource events_;
    std::string command_line_;
    std::string output_;  // bytes in the machine's ANSI code page
};

}  // namespace vestra::admin::cmdline
