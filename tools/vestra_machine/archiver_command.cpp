// archiver install DIR: the stand-in archiver put into a component folder's
// winrar folder. New machines go without it, so that the archive operations'
// "archiver missing" answer stays reachable.
#include <filesystem>
#include <iostream>

#include "tools/vestra_machine/command.h"

namespace vestra::tools::machine_cli {
namespace {
namespace stdfs = std::filesystem;

int archiver(const std::vector<std::string>& args) {
    if (args.size() != 2 || args[0] != "install") {
        std::cerr << "usage: vestra-machine archiver install COMPONENT-FOLDER\n";
        return 2;
    }
    const stdfs::path folder = stdfs::path(args[1]) / "winrar";
    stdfs::create_directories(folder);
    stdfs::copy_file(VESTRA_ARCHIVER_FILE, folder / "WinRAR.exe", stdfs::copy_options::overwrite_existing);
    std::cout << (folder / "WinRAR.exe").string() << "\n";
    return 0;
}

const CommandRegistrar registrar{
    {"archiver",
     "  archiver install DIR         copy the stand-in archiver to DIR\\winrar\\WinRAR.exe (DIR: a\n"
     "                               component folder); it packs by the archive name's extension",
     &archiver}};

}  // namespace
}  // namespace vestra::tools::machine_cli
