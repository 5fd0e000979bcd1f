// WinRAR.exe stand-in: the archiver of the component folder, over libarchive.
// It takes exactly the two command lines the archive operations build:
//   WinRAR.exe a -ibck -r -o+ -y ARCHIVE FOLDER   pack FOLDER with all its subfolders
//   WinRAR.exe x -ibck -r -o+ -y ARCHIVE DEST\    unpack into DEST, overwriting
// It packs by the archive name (see formats.h) and unpacks every format
// libarchive reads. Exit codes: 0 done, 1 some entries refused or not written
// (damaged, a name clash), 2 stopped by a failure (a directory quota among
// them), 7 a command line it does not take.
// Fault rules: layer "winrar", operation "a" or "x", target the archive path.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/error.h"
#include "platform/machine/machine.h"
#include "programs/winrar/pack.h"
#include "programs/winrar/unpack.h"

namespace {
using namespace vestra;

constexpr int kDone = 0, kRefused = 1, kFailed = 2, kUsage = 7;

const char* kUsageText =
    "Usage: WinRAR a -ibck -r -o+ -y <archive> <folder>\r\n"
    "       WinRAR x -ibck -r -o+ -y <archive> <destination\\>\r\n";

int run(int argc, char** argv) {
    const std::vector<std::string> switches{"-ibck", "-r", "-o+", "-y"};
    if (argc != 8 || std::vector<std::string>(argv + 2, argv + 6) != switches) {
        std::fputs(kUsageText, stdout);
        return kUsage;
    }
    const std::string command = argv[1];
    if (command != "a" && command != "x") {
        std::fputs(kUsageText, stdout);
        return kUsage;
    }
    auto machine = platform::machine::Machine::open_default();
    const std::string archive = base::from_ansi(argv[6], machine->code_page());
    const std::string folder = base::from_ansi(argv[7], machine->code_page());
    using platform::machine::fault_point;
    machine->check_fault(command == "a" ? fault_point("winrar", "a") : fault_point("winrar", "x"), archive);
    if (command == "a") {
        programs::winrar::pack(*machine, archive, folder);
        return kDone;
    }
    const auto report = programs::winrar::unpack(*machine, archive, folder);
    return report.refused || report.failed ? kRefused : kDone;
}

}  // namespace

int main(int argc, char** argv) {
    // Names go through libarchive as UTF-8: it converts each archive's own
    // character set (zip flag, pax, 7z) to and from the locale's.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // libarchive turns each zip entry's DOS time into a moment with mktime,
    // which looks at /etc/localtime again for every entry unless TZ names it.
    ::setenv("TZ", ":/etc/localtime", 0);
    try {
        return run(argc, argv);
    } catch (const base::Error& e) {
        std::printf("Error: %s\r\n", e.description().c_str());
        return kFailed;
    }
}
