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

namespace {

std::optional<ProgramStart> program_start(Machine& machine, std::string_view program, std::vector<std::string> args) {
    auto windows_path = find_program_path(machine, program);
    auto host = windows_path ? fs::host_path(machine, *windows_path) : std::nullopt;
    if (!host) return std::nullopt;
    return ProgramStart{std::move(*windows_path), std::move(*host), std::move(args)};
}

}  // namespace

std::optional<ProgramStart> resolve_command_line(Machine& machine, std::string_view line) {
    constexpr std::string_view blanks = " \t";
    const size_t start = line.find_first_not_of(blanks);
    if (start == std::string_view::npos) return std::nullopt;
    line.remove_prefix(start);
    std::vector<std::string> args = split_command_line(line);
    if (line.front() == '"') {
        const std::string program = args[0];
        return program_start(machine, program, std::move(args));
    }
    // Each text up to a blank in turn, then the whole line.
    for (size_t end = line.find_first_of(blanks);; end = line.find_first_of(blanks, line.find_first_not_of(blanks, end))) {
        const std::string_view candidate = line.substr(0, end);
        if (find_program_path(machine, candidate)) {
            // The rest of the line split behind a stand-in program name, which it replaces.
            args = split_command_line("x" + std::string(line.substr(candidate.size())));
            args[0] = std::string(candidate);
            return program_start(machine, candidate, std::move(args));
        }
        if (end == std::string_view::npos) return std::nullopt;
    }
}

}  // namespace vestra::platform::process
