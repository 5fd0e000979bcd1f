#pragma once
// The files of the tool's folder as the user knows them: an error of a file
// step names the file by its Windows path (or its name alone when the folder
// lies outside the machine's drives), never by a path of the host.
#include <filesystem>
#include <string>

#include "base/error.h"
#include "platform/machine/machine.h"

namespace vestra::setup {

// The error with ": " and the file's shown name after its description.
base::Error file_error(const base::Error& error, platform::machine::Machine& machine,
                       const std::filesystem::path& file);

// Runs a step on `file`; what it raises passes on with the file named.
template <typename Step>
auto on_file(platform::machine::Machine& machine, const std::filesystem::path& file, Step step) -> decltype(step()) {
    try {
        return step();
    } catch (const base::Error& error) {
        throw file_error(error, machine, file);
    }
}

}  // namespace vestra::setup
