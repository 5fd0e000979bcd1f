#pragma once
// What the site-file benchmarks share: the count a run takes from its first
// argument, a machine with drive D, and the archiver in a component folder.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/machine/machine.h"

namespace vestra::bench {

// The first argument as a positive count, else `fallback` when there is none;
// 0 (after printing the usage) when it is no positive count.
inline long count_argument(int argc, char** argv, long fallback, const char* usage) {
    if (argc <= 1) return fallback;
    const long count = std::strtol(argv[1], nullptr, 10);
    if (count <= 0) std::fprintf(stderr, "usage: %s\n", usage);
    return count > 0 ? count : 0;
}

// A new machine in `dir`/machine with a drive D.
inline std::shared_ptr<platform::machine::Machine> machine_with_drive_d(const std::filesystem::path& dir) {
    auto machine = platform::machine::Machine::create(dir / "machine");
    machine->add_drive('d');
    return machine;
}

// The stand-in archiver where the archive members look for it.
inline void install_archiver(const std::filesystem::path& component) {
    std::filesystem::create_directories(component / "winrar");
    std::filesystem::copy_file(VESTRA_ARCHIVER_FILE, component / "winrar" / "WinRAR.exe");
}

}  // namespace vestra::bench
