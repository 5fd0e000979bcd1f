// archiver install WINPATH: the stand-in archiver put into a component folder's
// winrar folder. New machines go without it, so that the archive operations'
// "archiver missing" answer stays reachable.
#include <iostream>

#include "tools/vestra_machine/command.h"
#include "tools/vestra_machine/machine_folders.h"

namespace vestra::tools::machine_cli {
namespace {

int archiver(const std::vector<std::string>& args) {
    if (args.size() != 2 || args[0] != "install") {
        std::cerr << "usage: vestra-machine archiver install WINPATH\n";
        return 2;
    }
    auto machine = platform::machine::Machine::open_default();
    const auto component = machine_folder(*machine, args[1]);
    if (!component) return 2;
    const std::string folder = (component->back() == '\\' ? *component : *component + "\\") + "winrar";
    make_folders(*machine, folder);
    install_file(*machine, VESTRA_ARCHIVER_FILE, folder + "\\WinRAR.exe", 0755);
    std::cout << folder << "\\WinRAR.exe\n";
    return 0;
}

const CommandRegistrar registrar{
    {"archiver",
     "  archiver install WINPATH     copy the stand-in archiver to WINPATH\\winrar\\WinRAR.exe (WINPATH:\n"
     "                               a component folder, a Windows path of the machine such as\n"
     "                               'C:\\vestra'); it packs by the archive name's extension: .zip, .7z,\n"
     "                               .tar, .tar.gz/.tgz, .tar.bz2/.tbz2, .tar.xz/.txz; any other name, .rar\n"
     "                               included, gives a zip archive (there is no free RAR writer). It unpacks\n"
     "                               what libarchive reads, RAR archives included",
     &archiver}};

}  // namespace
}  // namespace vestra::tools::machine_cli
