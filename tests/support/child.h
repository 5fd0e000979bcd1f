#pragma once
// Running the project's own tools from tests, with a machine in their environment.
#include <string>
#include <vector>

namespace vestra::testing {

struct Finished {
    int status = -1;  // exit status
    std::string out, err;
};

// Runs a program to its end; `env` entries ("KEY=value") are added to ours.
Finished run_tool(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

// A program left running (a server), stopped when this goes away. Its first stdout
// line is read at start; its stderr goes to `err_file` when one is named.
class Background {
public:
    Background(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
               const std::string& err_file = "");
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    const std::string& first_line() const { return first_line_; }
    int pid() const { return pid_; }

private:
    int pid_ = -1;
    std::string first_line_;
};

}  // namespace vestra::testing
