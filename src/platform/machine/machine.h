#pragma once
// The emulated Windows machine: a root folder holding the drives and one store
// with everything Windows keeps in its own stores. Every platform layer works
// over one Machine.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/fault_points.h"
#include "platform/machine/store.h"

namespace vestra::platform::machine {

// A drive's geometry as GetDiskFreeSpace reports it.
struct DriveGeometry {
    uint32_t bytes_per_sector = 512;
    uint32_t sectors_per_cluster = 8;
    uint32_t cluster_size() const { return bytes_per_sector * sectors_per_cluster; }
    bool operator==(const DriveGeometry&) const = default;
};

class Machine {
public:
    // The machine a process works on: $VESTRA_MACHINE, else ~/.vestra/machine.
    static std::filesystem::path default_root();
    static std::shared_ptr<Machine> open_default();
    // Opens a machine made by `create`; raises an error when there is none.
    static std::shared_ptr<Machine> open(const std::filesystem::path& root);
    // Makes a new machine (or opens the one already there) with its settings.
    static std::shared_ptr<Machine> create(const std::filesystem::path& root);
    // The machine's store connection lent to code of another module made by this
    // thread (an in-process object), so that it does not open the store again;
    // the loan keeps the machine alive.
    static std::shared_ptr<void> lend_store(const std::shared_ptr<Machine>& machine);
    // The machine at `root` working on a lent store connection.
    static std::shared_ptr<Machine> borrow(const std::filesystem::path& root, std::shared_ptr<void> store);

    const std::filesystem::path& root() const { return root_; }
    Store& store() { return store_; }

    // Settings: named texts of the machine (computer name, code page, ...).
    std::string setting(std::string_view key) const;
    // A time or count setting (settings.h): in its range, else its default.
    int64_t count_setting(std::string_view key) const;
    void set_setting(std::string_view key, std::string_view value);

    // The NetBIOS name (upper case, at most 15 characters).
    std::string computer_name() const { return setting("computer_name"); }
    int code_page() const;
    // The Windows folder as a Windows path ("C:\WINDOWS").
    std::string windir() const { return setting("windir"); }

    // Drives are the folders drives/<letter> under the root; letters any case.
    std::filesystem::path drive_folder(char letter) const;
    std::vector<char> drives() const;  // lower-case letters, sorted
    void add_drive(char letter);        // makes its folder
    // The geometry of an existing drive (512 x 8 unless set); nullopt when the
    // machine has no such drive.
    std::optional<DriveGeometry> drive_geometry(char letter);
    void set_drive_geometry(char letter, const DriveGeometry& geometry);

    // Moments are seconds since the Unix epoch; their local form is the host's
    // time zone (see clock.h). Each figure is the setting when it is set (tests),
    // else read from Linux.
    int64_t now() const;                // setting "clock", else the real clock
    int64_t boot_time() const;          // setting "boot_time", else /proc/stat btime
    int64_t free_memory_mb() const;     // setting "free_memory_mb", else MemAvailable

    // Raises the error of the first fault rule that names this call, if any.
    void check_fault(FaultPoint point, std::string_view target);

    explicit Machine(const std::filesystem::path& root, bool create);
    Machine(const std::filesystem::path& root, std::shared_ptr<void> lent_store);
    ~Machine();

private:
    // Brings the machine's own tables (settings, fault rules, drives) up to date.
    void migrate_layers();

    // Settings and fault rules, read on almost every call: kept in memory and
    // read again only once the store has changed.
    struct Snapshot;
    const Snapshot& snapshot() const;

    std::filesystem::path root_;
    mutable Store store_;
    mutable std::unique_ptr<Snapshot> snapshot_;
};

}  // namespace vestra::platform::machine
