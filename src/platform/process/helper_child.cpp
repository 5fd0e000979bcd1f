// posix_spawn rather than fork: the callers are threaded (vestra-page), and
// the child gets its handles and session from the spawn itself.
#include "platform/process/helper_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/process/process.h"

extern char** environ;

namespace vestra::platform::process {

namespace {

[[noreturn]] void fail_start(int err, const std::filesystem::path& program) {
    throw StartError(static_cast<int32_t>(0x80070000 | (err & 0xFFFF)),
                     "cannot start " + program.filename().string() + ": " + std::strerror(err));
}

// How long a child that was told to end (its socket closed) may take to go.
constexpr auto kLeaveGrace = std::chrono::milliseconds(200);

struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

int milliseconds_until(Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<int64_t>(left.count(), INT32_MAX));
}

}  // namespace

HelperChild::HelperChild(const std::filesystem::path& program) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) fail_start(errno, program);
    socket_ = fs::detail::Fd(pair[0]);
    fs::detail::Fd theirs(pair[1]);

    SpawnSetup setup;
    posix_spawn_file_actions_adddup2(&setup.actions, theirs.get(), 0);
    posix_spawn_file_actions_adddup2(&setup.actions, theirs.get(), 1);
    posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = -1;
    const int err = ::posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attributes, argv, environ);
    if (err != 0) fail_start(err, program);
    pid_ = pid;
}

HelperChild::~HelperChild() {
    if (pid_ < 0) return;
    socket_.reset();
    // Its own handle, taken before it is reaped, so the wait names no other process.
    const fs::detail::Fd handle(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
    if (handle.valid()) {
        const Deadline until = std::chrono::steady_clock::now() + kLeaveGrace;
        pollfd p{handle.get(), POLLIN, 0};
        while (::poll(&p, 1, milliseconds_until(until)) < 0 && errno == EINTR) {
        }
    }
    kill();
}

bool HelperChild::wait_ready(short events, Deadline deadline) const {
    for (;;) {
        pollfd p{socket_.get(), events, 0};
        const int n = ::poll(&p, 1, milliseconds_until(deadline));
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

bool HelperChild::send(std::string_view bytes, Deadline deadline) {
    while (!bytes.empty()) {
        if (!socket_.valid() || !wait_ready(POLLOUT, deadline)) return false;
        const ssize_t n = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool HelperChild::receive(char* buffer, size_t size, Deadline deadline) {
    while (size > 0) {
        if (!socket_.valid() || !wait_ready(POLLIN, deadline)) return false;
        const ssize_t n = ::recv(socket_.get(), buffer, size, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        buffer += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool HelperChild::at_rest() const {
    if (pid_ < 0 || !socket_.valid()) return false;
    pollfd p{socket_.get(), POLLIN, 0};
    while (::poll(&p, 1, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return p.revents == 0;
}

void HelperChild::kill() {
    if (pid_ < 0) return;
    // Its own session and process group: what it started too. A child that
    // already ended is a zombie until reaped below, so the ids are still its.
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    socket_.reset();
}

}  // namespace vestra::platform::process
