#pragma once
// The database session helpers (vestra-odbc-session) that a process started,
// so a test can end one as a crashing driver would.
#include <functional>
#include <string>
#include <vector>

namespace vestra::testing {

// The ids of running session helpers whose parent process `is_parent` accepts.
std::vector<int> session_helpers(const std::function<bool(int parent)>& is_parent);
// Whether the environment of process `pid` holds `entry` ("KEY=value").
bool environment_holds(int pid, const std::string& entry);

}  // namespace vestra::testing
