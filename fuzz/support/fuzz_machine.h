#pragma once
// One emulated machine for a whole fuzzing run, made on first use in a fresh
// folder under /tmp and removed when the process ends.
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "com/object.h"
#include "host/host_object.h"
#include "platform/machine/machine.h"

namespace vestra::fuzzing {

struct FuzzMachine {
    std::filesystem::path dir;
    std::filesystem::path component;
    std::shared_ptr<platform::machine::Machine> machine;
    std::shared_ptr<host::HostObject> host;  // master build: members run here

    com::CallResult call(std::string_view member, std::vector<base::Variant> args);
    // The host path of a Windows path on this machine.
    std::filesystem::path win(std::string_view windows_path);
};

FuzzMachine& fuzz_machine();

// Whole-file helpers for the targets' fixtures.
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vestra::fuzzing
