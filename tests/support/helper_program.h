#pragma once
// A test program that doubles as a stand-in program of the emulated machine.
// Installed by install_helper() as C:\tools\helper.exe (a link to the test
// program itself), it is started with argv[0] naming helper.exe; then, before
// any test runs, it carries out its arguments in order and exits:
//   out TEXT          TEXT to stdout (one write)
//   err TEXT          TEXT to stderr
//   bytes N           N bytes "0123456789" repeated, to stdout in one write
//   padded N TEXT     N bytes "a" and TEXT to stdout in one write
//   args              every later argument as "[arg]\n", then stops
//   env               $VESTRA_MACHINE and "\n" to stdout
//   touch PATH        creates the host file PATH
//   sleep N           waits N seconds
//   own-handle        the machine's handle of this process once it is listed
//                     (at most 5 s), else "none", to stdout
//   exit N            exits with N
// Include it in the test files that start the helper.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fs/paths.h"
#include "platform/machine/machine.h"
#include "platform/process/process_table.h"

namespace vestra::testing {

inline void write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

inline int run_helper(const std::vector<std::string>& args) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& op = args[i];
        const std::string next = i + 1 < args.size() ? args[i + 1] : "";
        if (op == "out") write_all(1, next), ++i;
        else if (op == "err") write_all(2, next), ++i;
        else if (op == "bytes") {
            std::string bytes;
            for (long k = 0; k < std::atol(next.c_str()); ++k) bytes += static_cast<char>('0' + k % 10);
            write_all(1, bytes), ++i;
        } else if (op == "padded") {
            write_all(1, std::string(static_cast<size_t>(std::atol(next.c_str())), 'a') +
                             (i + 2 < args.size() ? args[i + 2] : "")),
                i += 2;
        } else if (op == "args") {
            for (size_t k = i + 1; k < args.size(); ++k) write_all(1, "[" + args[k] + "]\n");
            return 0;
        } else if (op == "env") {
            const char* root = std::getenv("VESTRA_MACHINE");
            write_all(1, std::string(root ? root : "") + "\n");
        } else if (op == "touch") {
            std::ofstream(next).put('x'), ++i;
        } else if (op == "sleep") {
            ::sleep(static_cast<unsigned>(std::atoi(next.c_str()))), ++i;
        } else if (op == "own-handle") {
            auto machine = platform::machine::Machine::open_default();
            std::optional<int64_t> handle;
            for (int k = 0; k < 500 && !(handle = platform::process::own_handle(*machine)); ++k) ::usleep(10000);
            write_all(1, handle ? std::to_string(*handle) : "none");
        } else if (op == "exit") {
            return std::atoi(next.c_str());
        } else {
            return 99;
        }
    }
    return 0;
}

// Runs the helper when this program was started as helper.exe.
inline bool helper_mode_checked = [] {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
    if (args.empty()) return false;
    std::string name = args[0].substr(args[0].find_last_of("\\/") + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name != "helper.exe") return false;
    std::_Exit(run_helper(args));
}();

// Puts the helper at C:\tools\helper.exe of the machine.
inline void install_helper(platform::machine::Machine& machine) {
    const auto folder = *platform::fs::host_path(machine, "C:\\tools");
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(std::filesystem::read_symlink("/proc/self/exe"), folder / "helper.exe");
}

}  // namespace vestra::testing
