// Drives: folders under the machine root, each with a geometry kept in the store.
#include <algorithm>
#include <cctype>
#include <cstdint>

#include "base/error.h"
#include "platform/machine/machine.h"

namespace vestra::platform::machine {
namespace fs = std::filesystem;

namespace {

// Lower-cases the letter and refuses anything outside a to z, so 'C' gives 'c' and '1' throws
// invalid_argument; every folder name and store key goes through it.
char letter_of(char letter) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (lower < 'a' || lower > 'z') throw base::Error(base::errors::invalid_argument, "not a drive letter");
    return lower;
}

}  // namespace

// One step, so the "drives" layer reaches version 1; a drive's row is keyed by its lower-case
// letter.
void migrate_drives(Store& store) {
    store.migrate("drives", {"CREATE TABLE drives (letter TEXT PRIMARY KEY, bytes_per_sector INTEGER NOT NULL,"
                             " sectors_per_cluster INTEGER NOT NULL)"});
}

// 'C' and 'c' name the same folder, root/drives/c.
fs::path Machine::drive_folder(char letter) const {
    return root_ / "drives" / std::string(1, letter_of(letter));
}

std::vector<char> Machine::drives() const {
    std::vector<char> letters;
    std::error_code ec;
    // A missing drives folder or any iteration error sets ec and ends the scan, returning the
    // letters gathered so far.
    for (fs::directory_iterator it(root_ / "drives", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z' && it->is_directory(ec)) letters.push_back(name[0]);
    }
    std::sort(letters.begin(), letters.end());
    return letters;
}

// create_directories succeeds when the folder already exists, so adding a drive twice is harmless.
void Machine::add_drive(char letter) {
    std::error_code ec;
    fs::create_directories(drive_folder(letter), ec);
    if (ec) throw base::Error(base::errors::path_not_found, "cannot make drive " + std::string(1, letter) + ": " + ec.message());
}

// Returns nullopt only when the folder is missing; a folder without a stored row yields a
// default-constructed DriveGeometry.
std::optional<DriveGeometry> Machine::drive_geometry(char letter) {
    std::error_code ec;
    if (!fs::is_directory(drive_folder(letter), ec)) return std::nullopt;
    auto q = store_.prepare("SELECT bytes_per_sector, sectors_per_cluster FROM drives WHERE letter = ?");
    q.bind(1, std::string_view(std::string(1, letter_of(letter))));
    DriveGeometry geometry;
    if (q.step()) {
        geometry.bytes_per_sector = static_cast<uint32_t>(q.integer(0));
        geometry.sectors_per_cluster = static_cast<uint32_t>(q.integer(1));
    }
    return geometry;
}

void Machine::set_drive_geometry(char letter, const DriveGeometry& geometry) {
    // The product is taken in 64 bits so it cannot wrap: 65536 bytes × 65536 sectors is 4294967296
    // and is refused rather than wrapping to 0.
    if (geometry.bytes_per_sector == 0 || geometry.sectors_per_cluster == 0)
        throw base::Error(base::errors::invalid_argument, "a drive geometry needs sectors and clusters");
    // The cluster size is reported as a signed 32-bit number.
    if (uint64_t{geometry.bytes_per_sector} * geometry.sectors_per_cluster > INT32_MAX)
        throw base::Error(base::errors::invalid_argument, "a cluster of a drive is at most 2147483647 bytes");
    // Inserts a new letter or overwrites both figures of an existing one; the drive's folder is
    // not checked here.
    store_.prepare("INSERT INTO drives(letter, bytes_per_sector, sectors_per_cluster) VALUES(?, ?, ?)"
                   " ON CONFLICT(letter) DO UPDATE SET bytes_per_sector = excluded.bytes_per_sector,"
                   " sectors_per_cluster = excluded.sectors_per_cluster")
        .bind(1, std::string_view(std::string(1, letter_of(letter))))
        .bind(2, static_cast<int64_t>(geometry.bytes_per_sector))
        .bind(3, static_cast<int64_t>(geometry.sectors_per_cluster))
        .run();
}

}  // namespace vestra::platform::machine
