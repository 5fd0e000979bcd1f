// drive add / list / geometry: the machine's drives and their geometry.
#include <cctype>
#include <cstdint>
#include <iostream>
#include <optional>

#include "platform/machine/machine.h"
#include "tools/vestra_machine/command.h"

namespace vestra::tools::machine_cli {
namespace {
using platform::machine::DriveGeometry;

// Exactly one alphabetic character, in either case. The cast keeps isalpha from receiving a
// negative char.
bool is_letter(const std::string& s) { return s.size() == 1 && std::isalpha(static_cast<unsigned char>(s[0])); }

// A count written in decimal digits alone that fits 32 bits; stoul would take
// "-1" or "512x".
std::optional<uint32_t> count_of(const std::string& s) {
    // At most ten digits, so stoull cannot overflow. "4294967295" passes, "4294967296" is refused
    // by the next check, and "" or "-1" never reach stoull.
    if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const unsigned long long n = std::stoull(s);
    if (n > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(n);
}

int drive(const std::vector<std::string>& args) {
    // No words give an empty sub, which matches no form and falls to usage.
    const std::string sub = args.empty() ? "" : args[0];
    auto machine = platform::machine::Machine::open_default();
    if (sub == "list" && args.size() == 1) {
        for (char letter : machine->drives()) {
            // A drive without a geometry prints the fields of a default-built DriveGeometry.
            const DriveGeometry g = machine->drive_geometry(letter).value_or(DriveGeometry{});
            std::cout << static_cast<char>(std::toupper(letter)) << ":\t" << g.bytes_per_sector << "\t"
                      << g.sectors_per_cluster << "\t" << machine->drive_folder(letter).string() << "\n";
        }
        return 0;
    }
    // add takes a letter and optionally both counts; geometry needs the letter and both counts.
    if ((sub == "add" && (args.size() == 2 || args.size() == 4)) || (sub == "geometry" && args.size() == 4)) {
        if (!is_letter(args[1])) {
            std::cerr << "vestra-machine: not a drive letter: " << args[1] << "\n";
            return 2;
        }
        const char letter = args[1][0];
        std::optional<DriveGeometry> geometry;
        // Both counts are checked before anything changes, so a bad geometry leaves the machine
        // untouched, even for add.
        if (args.size() == 4) {
            const auto bytes = count_of(args[2]), sectors = count_of(args[3]);
            if (!bytes || !sectors) {
                std::cerr << "vestra-machine: not a geometry: " << args[2] << " " << args[3] << "\n";
                return 2;
            }
            geometry = DriveGeometry{*bytes, *sectors};
        }
        if (sub == "add") machine->add_drive(letter);
        // For geometry, this lookup is how a missing drive is found; it exits 1 before
        // set_drive_geometry runs.
        if (!machine->drive_geometry(letter)) {
            std::cerr << "vestra-machine: no drive " << letter << ":\n";
            return 1;
        }
        if (geometry) machine->set_drive_geometry(letter, *geometry);
        return 0;
    }
    std::cerr << "usage: vestra-machine drive add LETTER [BYTES-PER-SECTOR SECTORS-PER-CLUSTER]\n"
                 "       vestra-machine drive geometry LETTER BYTES-PER-SECTOR SECTORS-PER-CLUSTER\n"
                 "       vestra-machine drive list\n";
    return 2;
}

const CommandRegistrar registrar{
    {"drive",
     "  drive add LETTER [BPS SPC]   make drive LETTER: (folder drives/<letter>), geometry BPS bytes\n"
     "                               per sector x SPC sectors per cluster (default 512 x 8)\n"
     "  drive geometry LETTER BPS SPC  change the geometry of a drive\n"
     "  drive list                   one line a drive: letter, BPS, SPC, folder",
     &drive}};

}  // namespace
}  // namespace vestra::tools::machine_cli
