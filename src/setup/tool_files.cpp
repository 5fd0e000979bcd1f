/*
 * Appends the file's Windows path, or its bare file name when windows_path_of finds none, to the
 * error's description and keeps its number.
 */
#include "setup/tool_files.h"

#include "platform/fs/paths.h"

namespace vestra::setup {

base::Error file_error(const base::Error& error, platform::machine::Machine& machine,
                       const std::filesystem::path& file) {
    const auto windows = platform::fs::windows_path_of(machine, file);
    return {error.number(), error.description() + ": " + (windows ? *windows : file.filename().string())};
}

}  // namespace vestra::setup
