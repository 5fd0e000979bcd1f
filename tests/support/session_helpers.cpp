/*
 * Finds running vestra-odbc-session processes by scanning /proc, and checks one process's
 * environment. session_helpers keeps the numeric /proc entries whose exe link ends in that name
 * and passes each one's parent, read from its stat file, to the caller's predicate.
 * environment_holds searches the NUL-separated environ file for one whole entry.
 */
#include "support/session_helpers.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vestra::testing {

namespace {

std::string file_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The parent's id from /proc/PID/stat (the field after the name in parentheses).
int parent_of(const std::string& pid) {
    const std::string stat = file_text("/proc/" + pid + "/stat");
    // The last ')' is taken because the name inside the parentheses may hold ')' itself; end + 2
    // skips that ')' and the blank before the state letter.
    const size_t end = stat.rfind(')');
    if (end == std::string::npos) return -1;
    std::istringstream rest(stat.substr(end + 2));
    char state = 0;
    int parent = -1;
    rest >> state >> parent;
    return parent;
}

}  // namespace

std::vector<int> session_helpers(const std::function<bool(int parent)>& is_parent) {
    std::vector<int> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process that ended meanwhile, or whose link cannot be read, sets ec and is skipped.
        const auto exe = std::filesystem::read_symlink(entry.path() / "exe", ec);
        if (ec || exe.filename() != "vestra-odbc-session") continue;
        const int parent = parent_of(pid);
        if (parent > 0 && is_parent(parent)) found.push_back(std::stoi(pid));
    }
    return found;
}

bool environment_holds(int pid, const std::string& entry) {
    const std::string environment = file_text("/proc/" + std::to_string(pid) + "/environ");
    // The leading NUL lets the first entry match like the others, and the trailing NUL rules out a
    // longer value: "A=1" does not match an entry "A=12".
    return (std::string(1, '\0') + environment).find(std::string(1, '\0') + entry + '\0') != std::string::npos;
}

}  // namespace vestra::testing
