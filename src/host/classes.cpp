/*
 * Builds, for one build, the classes its module offers: a programmatic id and class id for each,
 * paired with a factory that makes the object. The factories are owned by the returned
 * ModuleClasses and its entries point at them, so an entry is only usable while that ModuleClasses
 * lives.
 */
#include "host/classes.h"

#include <functional>

#include "admin/cmdline/cmdline_object.h"
#include "host/host_object.h"

namespace vestra::host {
using frame::Build;

namespace {

using Machine = platform::machine::Machine;
using Make = std::function<std::shared_ptr<com::Object>(std::shared_ptr<Machine>)>;

class Factory : public com::ClassFactory {
public:
    explicit Factory(Make make) : make_(std::move(make)) {}
    // No exception leaves the module: its maker may run another copy of the C++
    // library. A failure is no object.
    std::shared_ptr<com::Object> create(const com::CreatorMachine& creator) override {
        try {
            // With a creator store the object works on a machine borrowed from it; without one it
            // gets null and its session opens the default machine on first use.
            return make_(creator.store ? Machine::borrow(creator.root, creator.store) : nullptr);
        } catch (...) {
            return nullptr;
        }
    }

private:
    Make make_;
};

}  // namespace

ModuleClasses module_classes(Build build, const std::filesystem::path& component_folder) {
    ModuleClasses module;
    auto add = [&](std::string progid, std::string clsid, Make make) {
        // The factory is stored before its entry takes the raw pointer; moving the vector of
        // unique_ptr later leaves each factory where it is, so the pointer stays valid.
        module.factories.push_back(std::make_unique<Factory>(std::move(make)));
        module.entries.push_back({std::move(progid), std::move(clsid), module.factories.back().get()});
    };
    if (build == Build::master) {
        // component_folder is captured by value because the maker runs long after this call has
        // returned.
        add("vestra_m.host", "{6A1C0E52-3B7D-4F20-9C11-2B5E7A9D0A01}", [component_folder](auto machine) {
            return std::make_shared<HostObject>(Build::master, component_folder, std::move(machine));
        });
        add("vestra_m.cmdline", "{6A1C0E52-3B7D-4F20-9C11-2B5E7A9D0A02}", [](auto machine) {
            return std::make_shared<admin::cmdline::CmdlineObject>(std::move(machine));
        });
    } else {
        add("vestra_c.host", "{6A1C0E52-3B7D-4F20-9C11-2B5E7A9D0C01}", [component_folder](auto machine) {
            return std::make_shared<HostObject>(Build::controlled, component_folder, std::move(machine));
        });
    }
    return module;
}

}  // namespace vestra::host
