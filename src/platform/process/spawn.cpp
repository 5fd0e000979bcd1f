// Starting programs: fork and exec, never a shell. The captured and detached
// forms fork twice, so the program is reaped by the system, not by the caller;
// a status pipe (closed on exec) tells the caller whether the exec succeeded.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/codepage.h"
#include "platform/fs/fd.h"
#include "platform/fs/paths.h"
#include "platform/process/process.h"
#include "platform/process/process_table.h"

extern char** environ;

namespace vestra::platform::process {

using ::vestra::platform::machine::fault_point;
namespace {

constexpr int32_t kFileNotFound = static_cast<int32_t>(0x80070002);  // ERROR_FILE_NOT_FOUND

using fs::detail::Fd;

// Everything exec needs, made before fork: the child only calls
// async-signal-safe functions.
struct Launch {
    std::string command_line;
    std::string windows_path;
    std::string program;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

// `program_file`: a host file to run instead of the one the command line names.
Launch prepare(Machine& machine, std::string_view command_line, const std::filesystem::path& program_file = {}) {
    try {
        machine.check_fault(fault_point("process", "CreateProcess"), command_line);
    } catch (const base::Error& e) {
        throw StartError(e.number(), e.description());
    }
    const std::vector<std::string> args = split_command_line(command_line);
    if (args.empty() || args[0].empty()) throw StartError(kFileNotFound, "The system cannot find the file specified.");
    const auto start = program_file.empty() ? resolve_command_line(machine, command_line)
                                            : std::optional(ProgramStart{args[0], program_file, args});
    if (!start) throw StartError(kFileNotFound, "The system cannot find the file specified: " + args[0]);

    Launch launch;
    launch.command_line = std::string(command_line);
    launch.windows_path = start->windows_path;
    launch.program = start->program.string();
    for (const std::string& arg : start->args) launch.args.push_back(base::to_ansi(arg, machine.code_page()));
    static constexpr std::string_view kMachineVar = "VESTRA_MACHINE=";
    for (char** e = environ; e && *e; ++e)
        if (std::string_view(*e).substr(0, kMachineVar.size()) != kMachineVar) launch.env.emplace_back(*e);
    launch.env.push_back(std::string(kMachineVar) + std::filesystem::absolute(machine.root()).string());
    for (std::string& a : launch.args) launch.argv.push_back(a.data());
    launch.argv.push_back(nullptr);
    for (std::string& e : launch.env) launch.envp.push_back(e.data());
    launch.envp.push_back(nullptr);
    return launch;
}

void write_errno(int fd, int err) {
    [[maybe_unused]] ssize_t n = ::write(fd, &err, sizeof err);
}

// In the child: standard handles in place, nothing else of the caller open,
// signals as a new program expects them, then exec. Reports errno on `status_fd`.
[[noreturn]] void exec_child(const Launch& launch, int in_fd, int out_fd, int status_fd) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    // Above 2 first, so that a caller without standard handles loses nothing to dup2.
    const int status = ::fcntl(status_fd, F_DUPFD_CLOEXEC, 3);
    const int in = ::fcntl(in_fd, F_DUPFD_CLOEXEC, 3);
    const int out = ::fcntl(out_fd, F_DUPFD_CLOEXEC, 3);
    if (status < 0 || in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) {
        write_errno(status < 0 ? status_fd : status, errno);
        _exit(127);
    }
    // Nothing of the caller's stays open but the status pipe, which closes on exec.
    if (status > 3) ::close_range(3, static_cast<unsigned>(status) - 1, 0);
    ::close_range(static_cast<unsigned>(status) + 1, ~0U, 0);
    ::execve(launch.program.c_str(), launch.argv.data(), launch.envp.data());
    write_errno(status, errno);
    _exit(127);
}

Fd open_null() {
    Fd null(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (null.get() < 0) throw StartError(static_cast<int32_t>(0x80070000 | (errno & 0xFFFF)), std::strerror(errno));
    return null;
}

struct StatusPipe {
    Fd read_end, write_end;
};

StatusPipe status_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw StartError(static_cast<int32_t>(0x80070000 | (errno & 0xFFFF)), std::strerror(errno));
    return {Fd(fds[0]), Fd(fds[1])};
}

// Waits for the status pipe to close; raises StartError when exec failed.
void await_exec(StatusPipe& status, std::string_view program) {
    status.write_end.reset();
    int err = 0;
    ssize_t n;
    do {
        n = ::read(status.read_end.get(), &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    if (n > 0)
        throw StartError(static_cast<int32_t>(0x80070000 | (err & 0xFFFF)),
                         "cannot start " + std::string(program) + ": " + std::strerror(err));
}

void reap(pid_t pid) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Starts the program as a grandchild (the middle process exits at once and is
// reaped here), so it never becomes our zombie. Returns the program's pid, which
// the middle process passes back.
pid_t start_orphan(const Launch& launch, int in_fd, int out_fd, StatusPipe& status) {
    StatusPipe pid_pipe = status_pipe();
    const pid_t middle = ::fork();
    if (middle < 0) throw StartError(static_cast<int32_t>(0x80070000 | (errno & 0xFFFF)), std::strerror(errno));
    if (middle == 0) {
        const pid_t child = ::fork();
        if (child < 0) {
            write_errno(status.write_end.get(), errno);
            _exit(127);
        }
        if (child == 0) {
            ::setsid();  // hidden: no terminal of the caller's
            exec_child(launch, in_fd, out_fd, status.write_end.get());
        }
        [[maybe_unused]] ssize_t n = ::write(pid_pipe.write_end.get(), &child, sizeof child);
        _exit(0);
    }
    reap(middle);
    pid_pipe.write_end.reset();
    pid_t child = -1;
    if (::read(pid_pipe.read_end.get(), &child, sizeof child) != sizeof child) child = -1;
    await_exec(status, launch.args[0]);
    return child;
}

// Lists the program in the machine's process table. A store that cannot take
// the row does not undo a start that happened.
void record(Machine& machine, const Launch& launch, pid_t pid) {
    if (pid <= 0) return;
    try {
        record_started(machine, pid, launch.windows_path, launch.command_line);
    } catch (const base::Error&) {
    }
}

}  // namespace

void run_captured(Machine& machine, std::string_view command_line,
                  const std::function<void(std::string_view bytes)>& on_read) {
    try {
        machine.check_fault(fault_point("process", "CreatePipe"), command_line);
    } catch (const base::Error& e) {
        throw PipeError(e.number(), e.description());
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw PipeError(errno, std::strerror(errno));
    Fd read_end(fds[0]), write_end(fds[1]);

    const Launch launch = prepare(machine, command_line);
    Fd null = open_null();
    StatusPipe status = status_pipe();
    record(machine, launch, start_orphan(launch, null.get(), write_end.get(), status));
    write_end.reset();  // the end of the output is when the program's copies close

    char buffer[kReadSize];
    while (true) {
        ssize_t n = ::read(read_end.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        on_read(std::string_view(buffer, static_cast<size_t>(n)));
    }
    on_read(std::string_view());
}

void start_detached(Machine& machine, std::string_view command_line) {
    const Launch launch = prepare(machine, command_line);
    Fd null = open_null();
    StatusPipe status = status_pipe();
    record(machine, launch, start_orphan(launch, null.get(), null.get(), status));
}

namespace {

// Starts the program as our child, in a process group of its own.
pid_t start_child(Machine& machine, const Launch& launch) {
    Fd null = open_null();
    StatusPipe status = status_pipe();
    const pid_t child = ::fork();
    if (child < 0) throw StartError(static_cast<int32_t>(0x80070000 | (errno & 0xFFFF)), std::strerror(errno));
    if (child == 0) {
        ::setsid();
        exec_child(launch, null.get(), null.get(), status.write_end.get());
    }
    try {
        await_exec(status, launch.args[0]);
    } catch (...) {
        reap(child);
        throw;
    }
    record(machine, launch, child);
    return child;
}

// The exit code of a reaped child, which leaves the process table.
int ended(Machine& machine, pid_t child, int wstatus) {
    try {
        forget_started(machine, child);
    } catch (const base::Error&) {
    }
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

}  // namespace

int run_and_wait(Machine& machine, std::string_view command_line) {
    const pid_t child = start_child(machine, prepare(machine, command_line));
    int wstatus = 0;
    while (::waitpid(child, &wstatus, 0) < 0) {
        if (errno != EINTR) throw StartError(static_cast<int32_t>(0x80070000 | (errno & 0xFFFF)), std::strerror(errno));
    }
    return ended(machine, child, wstatus);
}

std::optional<int> run_program_bounded(Machine& machine, const std::filesystem::path& program,
                                       std::string_view command_line, std::chrono::milliseconds limit) {
    const pid_t child = start_child(machine, prepare(machine, command_line, program));
    // The child is not reaped before the handle is taken, so the id cannot name another process.
    Fd handle(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
    int wstatus = 0;
    if (handle.get() < 0) {  // a kernel without process handles: an unbounded wait
        while (::waitpid(child, &wstatus, 0) < 0 && errno == EINTR) {
        }
        return ended(machine, child, wstatus);
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool done = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{handle.get(), POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), INT32_MAX)));
        if (n > 0) {
            done = true;
            break;
        }
        if (n < 0 && errno != EINTR) break;
    }
    if (!done) {
        ::kill(-child, SIGKILL);  // the program and what it started: its own process group
        ::syscall(SYS_pidfd_send_signal, handle.get(), SIGKILL, nullptr, 0);
    }
    while (::waitpid(child, &wstatus, 0) < 0 && errno == EINTR) {
    }
    const int code = ended(machine, child, wstatus);
    if (!done) return std::nullopt;
    return code;
}

}  // namespace vestra::platform::process
