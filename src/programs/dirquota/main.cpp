// dirquota.exe stand-in: the quota commands of the file server's resource
// manager that this system runs, over the directory quotas in the machine's
// store (platform/quota), which the fs layer enforces:
//   dirquota quota add    /Path:P /Limit:N(kb|mb|gb|tb)
//   dirquota quota modify /Path:P [/Limit:...] [/Reset-PeakUsage]
//   dirquota quota delete /Path:P [/Quiet]
// P names the folder itself ("D:\web\a" or "D:\web\a\.") or, ending in "\*",
// each of its subfolders. A delete also names the quota of a folder that is
// gone, in any letter case. Delete asks for a Y without /Quiet. Exit code 0 when
// every path was done, else 1. Fault rules: layer "dirquota", operation the
// action, target the folder.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/error.h"
#include "platform/machine/machine.h"
#include "programs/dirquota/arguments.h"
#include "programs/dirquota/quota_actions.h"

namespace {
using namespace vestra;
using namespace vestra::programs::dirquota;

const char* kUsage =
    "Usage: dirquota quota {add | modify | delete} /Path:<path> [/Limit:<n>{KB|MB|GB|TB}]\r\n"
    "       [/Reset-PeakUsage] [/Quiet]\r\n";

int run(int argc, char** argv) {
    auto machine = platform::machine::Machine::open_default();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(base::from_ansi(argv[i], machine->code_page()));
    const Parsed parsed = parse_arguments(args);
    if (!parsed.error.empty()) {
        std::fputs(base::to_ansi(parsed.error + "\r\n" + kUsage, machine->code_page()).c_str(), stdout);
        return 1;
    }
    const Report report = carry_out(*machine, parsed.command, [](const std::string& question) {
        std::fputs(question.c_str(), stdout);
        std::fflush(stdout);
        std::string answer;
        return std::getline(std::cin, answer) && (answer == "Y" || answer == "y");
    });
    std::fputs(base::to_ansi(report.text, machine->code_page()).c_str(), stdout);
    return report.all_done ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const base::Error& e) {
        std::printf("Error: %s\r\n", e.description().c_str());
        return 1;
    }
}
