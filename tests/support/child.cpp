/*
 * Runs tool binaries as child processes with posix_spawn. run_tool waits for the child to exit and
 * returns both output streams and the exit status. Background leaves the child running and reads
 * only its first output line, and its destructor ends the child with SIGTERM. A child's
 * environment is the parent's, with entries of the same name replaced by the extra ones, and its
 * stdin reads /dev/null.
 */
#include "support/child.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace vestra::testing {
namespace {

std::vector<std::string> merged_env(const std::vector<std::string>& extra) {
    std::vector<std::string> all;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& x : extra)
            if (x.substr(0, x.find('=') + 1) == entry.substr(0, entry.find('=') + 1)) replaced = true;
        if (!replaced) all.push_back(entry);
    }
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    // The pointers point into strings, which must outlive the spawn; a trailing null ends the
    // array.
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

int spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int out_fd, int err_fd) {
    std::vector<std::string> args = argv, envs = merged_env(env);
    auto argp = pointers(args), envp = pointers(envs);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    // An err_fd of -1 leaves the child's stderr as the parent's.
    if (err_fd >= 0) posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] must be a path to the binary.
    const int rc = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

std::string drain(int fd) {
    std::string data;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) data.append(buf, static_cast<size_t>(n));
    return data;
}

}  // namespace

Finished run_tool(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int out[2], err[2];
    // O_CLOEXEC keeps every pipe end out of the child except the ones dup2'd onto 1 and 2.
    if (pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) throw std::runtime_error("pipe");
    const int pid = spawn(argv, env, out[1], err[1]);
    // The parent closes its write ends; without that, drain would never see end of file.
    close(out[1]);
    close(err[1]);
    Finished f;
    f.out = drain(out[0]);  // the tools write little to stderr: no deadlock reading in turn
    f.err = drain(err[0]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // The status is -1 when the child did not exit normally, for example when a signal killed it.
    f.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return f;
}

Background::Background(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& err_file) {
    int out[2];
    if (pipe2(out, O_CLOEXEC)) throw std::runtime_error("pipe");
    // When a file is given, stderr is appended to it; otherwise the child inherits the parent's
    // stderr.
    const int err = err_file.empty() ? -1 : open(err_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (!err_file.empty() && err < 0) throw std::runtime_error("cannot open " + err_file);
    pid_ = spawn(argv, env, out[1], err);
    close(out[1]);
    if (err >= 0) close(err);
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') first_line_ += c;
    close(out[0]);
}

Background::~Background() {
    // The guard means the destructor signals and reaps only a child that was actually spawned.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

}  // namespace vestra::testing
