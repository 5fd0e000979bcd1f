#pragma once
// A helper program that comes with the component (a host file, not a program
// of the machine), started without a shell to do work whose crash or hang must
// cost its caller nothing: it talks with its caller over one socket, which is
// both its standard input and output (standard error goes nowhere), in a
// session of its own, with the caller's environment and nothing else of the
// caller open. Every read and write has a deadline; the caller ends it when done.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/fs/fd.h"

namespace vestra::platform::process {

using Deadline = std::chrono::steady_clock::time_point;

class HelperChild {
public:
    // Raises StartError when the program cannot be started.
    explicit HelperChild(const std::filesystem::path& program);
    // Ends it: closes the socket, gives it a moment to leave on its own, then
    // kills it; never leaves a zombie.
    ~HelperChild();
    HelperChild(const HelperChild&) = delete;
    HelperChild& operator=(const HelperChild&) = delete;

    // Sends all of `bytes` by `deadline`; false when the child is gone or too slow.
    bool send(std::string_view bytes, Deadline deadline);
    // Reads exactly `size` bytes by `deadline`; false when the child ended
    // first (a crash included) or was too slow.
    bool receive(char* buffer, size_t size, Deadline deadline);
    // Kills it and all it started, at once.
    void kill();
    // Lets go of it without ending it: for a copy of this process made by fork,
    // whose child it is not. Only this copy's descriptor of the socket closes.
    void disown() { pid_ = -1; }
    // True while it lives and has sent nothing unread: a helper that waits
    // for its next request. Asks without waiting.
    bool at_rest() const;

private:
    bool wait_ready(short events, Deadline deadline) const;

    fs::detail::Fd socket_;
    int pid_ = -1;
};

}  // namespace vestra::platform::process
