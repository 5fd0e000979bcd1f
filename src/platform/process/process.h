#pragma once
// Starting programs of the emulated machine from a Windows command line, the way
// CreateProcess does it, and never through a shell:
//   - the line is split by the Windows command-line rules (split_command_line);
//   - the program is the first argument: a full Windows path ("C:\x\y.exe",
//     mapped onto the machine), or a bare name looked up in windir\System32,
//     windir\System and windir; ".exe" is added to a name without extension; an
//     unquoted one holding blanks is resolved as resolve_command_line says;
//   - the program gets the other arguments in the machine's ANSI code page, the
//     caller's environment with VESTRA_MACHINE set to the machine root (so the
//     stand-in programs open the same machine), the caller's current folder, no
//     standard input, and no other open file of the caller.
// Fault rules: layer "process", operations "CreatePipe" and "CreateProcess",
// the command line as target.
//
// Usage:
//   run_captured(machine, "ping 127.0.0.1 -n 1", [&](std::string_view bytes) { ... });
//   start_detached(machine, "iisreset.exe /restart");         // no wait, no zombie
//   int code = run_and_wait(machine, "dirquota.exe quota add ...");
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "platform/machine/machine.h"

namespace vestra::platform::process {

using machine::Machine;

// Reads of the captured output are at most this long.
inline constexpr size_t kReadSize = 256;

// The output pipe could not be made; number() is the system error number.
class PipeError : public base::Error {
public:
    using base::Error::Error;
};

// The program could not be started (not found, not executable, ...).
class StartError : public base::Error {
public:
    using base::Error::Error;
};

// The arguments of a command line (UTF-8), argv[0] included, by the Windows rules:
// blanks and tabs separate; "..." groups (inside it "" is one literal quote);
// 2n backslashes before a quote give n backslashes and the quote groups, 2n+1 give
// n backslashes and a literal quote; other backslashes are literal. argv[0] ends at
// its closing quote or first blank, with no backslash rule.
std::vector<std::string> split_command_line(std::string_view command_line);

// `text` as one argument of a Windows command line, read back whole by the rules
// above: between double quotes, backslashes doubled where they come before a
// quote; `argument` leaves a text without blank, tab or quote as it stands.
std::string quoted_argument(std::string_view text);
std::string argument(std::string_view text);

// The Windows path of the program a command line names (its argv[0]), or nullopt.
std::optional<std::string> find_program_path(Machine& machine, std::string_view program);
// The host file of that program, or nullopt.
std::optional<std::filesystem::path> find_program(Machine& machine, std::string_view program);

// The program a command line starts and the arguments it gets, argv[0] included.
// A quoted program name, or one without blanks, is argv[0] of split_command_line.
// An unquoted one is resolved as the Windows process start resolves it:
// "C:\t d\r.exe a" tries "C:\t" (as C:\t.exe), then "C:\t d\r.exe", and so on
// up to the whole line; the first that names a program is argv[0], and the rest of
// the line gives the other arguments. nullopt when none names a program.
struct ProgramStart {
    std::string windows_path;
    std::filesystem::path program;  // its host file
    std::vector<std::string> args;
};
std::optional<ProgramStart> resolve_command_line(Machine& machine, std::string_view command_line);

// Runs the command line (UTF-8) hidden, with its standard output and standard
// error on one pipe, and reads that pipe until every writer has closed it: each
// read (at most kReadSize bytes, as the program wrote them) goes to `on_read`; the
// last call carries the empty read that reports the end. Does not wait for the
// program beyond that (it is reaped by the system, never left a zombie).
// Raises PipeError or StartError before `on_read` is ever called; an error that
// `on_read` raises ends the reading and reaches the caller.
void run_captured(Machine& machine, std::string_view command_line,
                  const std::function<void(std::string_view bytes)>& on_read);

// Starts the command line hidden (output discarded) and returns at once; the
// program is reaped by the system, never left a zombie. Raises StartError.
void start_detached(Machine& machine, std::string_view command_line);

// Runs the command line hidden (output discarded), waits for it and returns its
// exit code (128 + the signal number when a signal ended it). Raises StartError.
int run_and_wait(Machine& machine, std::string_view command_line);

// Runs the host file `program` (a program that comes with the component, not
// one looked up on the machine) with the command line (its argv[0] only shown to
// the program) hidden, output discarded, and waits for it through the handle
// taken when it started, at most `limit`: a program still running then is ended
// with all it started. Returns the exit code, or nullopt when it was ended at
// the limit. Raises StartError.
std::optional<int> run_program_bounded(Machine& machine, const std::filesystem::path& program,
                                       std::string_view command_line, std::chrono::milliseconds limit);

}  // namespace vestra::platform::process
