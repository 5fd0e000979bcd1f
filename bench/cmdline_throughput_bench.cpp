// Times the command runner on a program that writes 64 MiB to stdout against
// reading the same program's output through a plain pipe, and prints the ratio.
// Both read 256 bytes at a time, as the runner must; the runner also raises one
// event per read (a handler counts the bytes) and decodes the whole output once.
// A plain pipe read in 64 KiB pieces is printed for comparison.
// Usage: cmdline_throughput_bench [size in MiB, default 64]
// The program started is this benchmark itself, linked into a scratch machine as
// C:\tools\writer.exe: started under that name it writes and exits.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "admin/cmdline/cmdline_object.h"
#include "platform/fs/paths.h"
#include "platform/machine/machine.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Lines of printable text, in 64 KiB writes.
int write_output(size_t bytes) {
    std::string chunk;
    while (chunk.size() < 65536) chunk += "Reply from 127.0.0.1: bytes=32 time<1ms TTL=128 output line\r\n";
    chunk.resize(65536);
    for (size_t done = 0; done < bytes;) {
        const size_t n = std::min(chunk.size(), bytes - done);
        const ssize_t w = ::write(1, chunk.data(), n);
        if (w <= 0) return 1;
        done += static_cast<size_t>(w);
    }
    return 0;
}

size_t plain_pipe(const fs::path& program, size_t bytes, size_t read_size) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    const std::string size = std::to_string(bytes);
    char name[] = "writer.exe";
    char* argv[] = {name, const_cast<char*>(size.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string output;
    std::string buffer(read_size, '\0');
    ssize_t n;
    while ((n = ::read(fds[0], buffer.data(), read_size)) > 0) output.append(buffer.data(), static_cast<size_t>(n));
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return output.size();
}

template <typename Run>
double best_seconds(Run run, size_t expected) {
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        const size_t got = run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
        if (got != expected) throw std::runtime_error("short output: " + std::to_string(got));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string self = argv[0];
    if (self.substr(self.find_last_of("\\/") + 1) == "writer.exe")
        return argc == 2 ? write_output(std::strtoull(argv[1], nullptr, 10)) : 2;

    const size_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 64;
    const size_t bytes = mib << 20;
    const fs::path root = fs::temp_directory_path() / ("cmdline_bench_" + std::to_string(::getpid()));
    try {
        auto machine = vestra::platform::machine::Machine::create(root);
        const fs::path tools = *vestra::platform::fs::host_path(*machine, "C:\\tools");
        fs::create_directories(tools);
        const fs::path program = tools / "writer.exe";
        fs::create_symlink(fs::read_symlink("/proc/self/exe"), program);

        vestra::admin::cmdline::CmdlineObject runner(machine);
        size_t events = 0, event_bytes = 0;
        runner.events()->connect([&](std::string_view, std::vector<vestra::base::Variant>& args) {
            ++events;
            event_bytes += args[0].get<std::string>().size();
        });
        const std::string command = "C:\\tools\\writer.exe " + std::to_string(bytes);
        const double ours = best_seconds([&] { return runner.execute(command).size(); }, bytes);
        const double plain = best_seconds([&] { return plain_pipe(program, bytes, 256); }, bytes);
        const double big = best_seconds([&] { return plain_pipe(program, bytes, 65536); }, bytes);
        std::printf("output %zu MiB, %zu events in the last run\n", mib, events / 5);
        std::printf("cmdline (256-byte reads, one event each): %8.1f ms  %7.1f MiB/s\n", ours * 1e3, mib / ours);
        std::printf("plain pipe, 256-byte reads:               %8.1f ms  %7.1f MiB/s\n", plain * 1e3, mib / plain);
        std::printf("plain pipe, 64 KiB reads:                 %8.1f ms  %7.1f MiB/s\n", big * 1e3, mib / big);
        std::printf("ratio cmdline / plain pipe (256-byte reads): %.2f (target < 1.5)\n", ours / plain);
        std::printf("ratio cmdline / plain pipe (64 KiB reads):   %.2f\n", ours / big);
        if (event_bytes != 5 * bytes) throw std::runtime_error("events lost bytes");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cmdline_throughput_bench: %s\n", e.what());
        fs::remove_all(root);
        return 1;
    }
    fs::remove_all(root);
    return 0;
}
