#pragma once
// The emulated Windows machine: a root folder holding the drives and one store
// with everything Windows keeps in its own stores. Every platform layer works
// over one Machine.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/machine/store.h"

namespace vestra::platform::machine {

class Machine {
public:
    // The machine a process works on: $VESTRA_MACHINE, else ~/.vestra/machine.
    static std::filesystem::path default_root();
    static std::shared_ptr<Machine> open_default();
    // Opens a machine made by `create`; raises an error when there is none.
    static std::shared_ptr<Machine> open(const std::filesystem::path& root);
    // Makes a new machine (or opens the one already there) with its settings.
    static std::shared_ptr<Machine> create(const std::filesystem::path& root);

    const std::filesystem::path& root() const { return root_; }
    Store& store() { return store_; }

    // Settings: named texts of the machine (computer name, code page, ...).
    std::string setting(std::string_view key) const;
    void set_setting(std::string_view key, std::string_view value);

    std::string computer_name() const { return setting("computer_name"); }
    int code_page() const;

    // Raises the error of the first fault rule that names this call, if any.
    void check_fault(std::string_view layer, std::string_view operation, std::string_view target);

    explicit Machine(const std::filesystem::path& root, bool create);

private:
    std::filesystem::path root_;
    mutable Store store_;
};

}  // namespace vestra::platform::machine
