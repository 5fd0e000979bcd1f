/*
 * Builds one emulated machine shared by every fuzz target and gives targets calls into its host
 * object, Windows-to-host path mapping and whole-file byte helpers. fuzz_machine() builds it on
 * first use, so each input reaches the same folder, machine and host, and files left by one input
 * remain for the next.
 */
#include "support/fuzz_machine.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/fs/paths.h"
#include "platform/provision/provision.h"

namespace vestra::fuzzing {
namespace {

FuzzMachine make() {
    char pattern[] = "/tmp/vestra-fuzz-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so pattern then holds the new folder's name; failure
    // aborts the run.
    if (!mkdtemp(pattern)) std::abort();
    FuzzMachine m;
    m.dir = pattern;
    m.component = m.dir / "component";
    std::filesystem::create_directories(m.component);
    m.machine = platform::machine::Machine::create(m.dir / "machine");
    platform::provision::provision_machine(*m.machine, VESTRA_PROGRAMS_DIR);
    m.host = std::make_shared<host::HostObject>(frame::Build::master, m.component, m.machine);
    return m;
}

}  // namespace

com::CallResult FuzzMachine::call(std::string_view member, std::vector<base::Variant> args) {
    return host->invoke(member, args);
}

std::filesystem::path FuzzMachine::win(std::string_view windows_path) {
    auto path = platform::fs::host_path(*machine, windows_path);
    // A Windows path with no host path aborts the run instead of letting a target continue without
    // one.
    if (!path) std::abort();
    return *path;
}

FuzzMachine& fuzz_machine() {
    static FuzzMachine m = make();
    // The handler is registered after m is built, so it runs before m is destroyed and can still
    // reach m.dir through fuzz_machine().
    static const bool cleanup = [] {
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(fuzz_machine().dir, ec);
        });
        return true;
    }();
    (void)cleanup;
    return m;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Binary mode keeps CR LF pairs as they are, for byte-for-byte comparisons; a missing file
    // reads as empty.
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vestra::fuzzing
