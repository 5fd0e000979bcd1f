#pragma once
// What one `host` object carries between calls: its build, the component folder,
// the MD5 work area, and the machine it works on (opened on first use).
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/machine/machine.h"
#include "frame/md5/md5.h"

namespace vestra::frame {

enum class Build { master, controlled };

class Session {
public:
    Session(Build build, std::filesystem::path component_folder,
            std::shared_ptr<platform::machine::Machine> machine = nullptr)
        : build_(build), component_folder_(std::move(component_folder)), machine_(std::move(machine)) {}

    Build build() const { return build_; }
    // The folder of the component file: access file, templates, filters, archiver.
    const std::filesystem::path& component_folder() const { return component_folder_; }
    md5::Md5& md5() { return md5_; }
    platform::machine::Machine& machine() {
        if (!machine_) machine_ = platform::machine::Machine::open_default();
        return *machine_;
    }
    // A one-line note for the caller beside the result of the call running now.
    void leave_note(std::string text) { note_ = std::move(text); }
    std::string take_note() { return std::exchange(note_, std::string()); }

private:
    Build build_;
    std::filesystem::path component_folder_;
    std::shared_ptr<platform::machine::Machine> machine_;
    md5::Md5 md5_;
    std::string note_;
};

}  // namespace vestra::frame
