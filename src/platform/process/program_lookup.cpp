// Finding the program of a command line on the emulated machine.
#include <filesystem>

#include "platform/fs/paths.h"
#include "platform/process/process.h"

namespace vestra::platform::process {
namespace stdfs = std::filesystem;

namespace {

// Windows adds ".exe" to a file name without extension.
std::string with_extension(std::string_view program) {
    const size_t name_start = program.find_last_of("\\/") + 1;
    std::string result(program);
    if (program.find('.', name_start) == std::string_view::npos) result += ".exe";
    return result;
}

bool is_file(Machine& machine, const std::string& windows_path) {
    const auto host = fs::host_path(machine, windows_path);
    std::error_code ec;
    return host && stdfs::is_regular_file(*host, ec);
}

}  // namespace

std::optional<std::string> find_program_path(Machine& machine, std::string_view program) {
    if (program.empty() || program.find('\0') != std::string_view::npos) return std::nullopt;
    const std::string file = with_extension(program);
    if (program.size() >= 2 && program[1] == ':') {
        if (is_file(machine, file)) return file;
        return std::nullopt;
    }
    // A relative path would be taken from the caller's current folder, which is no
    // folder of the machine.
    if (program.find_first_of("\\/") != std::string_view::npos) return std::nullopt;
    const std::string windir = machine.windir();
    for (const char* folder : {"\\System32\\", "\\System\\", "\\"})
        if (is_file(machine, windir + folder + file)) return windir + folder + file;
    return std::nullopt;
}

std::optional<stdfs::path> find_program(Machine& machine, std::string_view program) {
    const auto path = find_program_path(machine, program);
    if (!path) return std::nullopt;
    return fs::host_path(machine, *path);
}

}  // namespace vestra::platform::process
