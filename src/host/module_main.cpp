// The module entry points of one build: vestra_m (master) or vestra_c (controlled),
// chosen by VESTRA_MASTER_BUILD at compile time.
#include <dlfcn.h>

#include <filesystem>

#include "base/ascii.h"
#include "com/module.h"
#include "platform/registry/class_registry.h"
#include "host/classes.h"

namespace {
using namespace vestra;

// Asks dladdr which loaded object holds this function's own address, which gives the path of this
// module rather than of the program that loaded it. info is zeroed first, so if dladdr fails
// dli_fname stays null and the empty name is used instead.
std::filesystem::path module_file() {
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&module_file), &info);
    return std::filesystem::absolute(info.dli_fname ? info.dli_fname : "");
}

// The class list is built on the first call only, for the build chosen at compile time and the
// folder that holds the module; every later call reuses it.
const host::ModuleClasses& classes() {
    static const host::ModuleClasses module =
        host::module_classes(VESTRA_MASTER_BUILD ? frame::Build::master : frame::Build::controlled,
                             module_file().parent_path());
    return module;
}

}  // namespace

// Searches the entries in order, comparing CLSIDs without regard to case. A null clsid never
// matches and gives class_not_available, and *factory is left unwritten whenever no entry matches.
extern "C" __attribute__((visibility("default"))) com::HResult DllGetClassObject(const char* clsid,
                                                                                  com::ClassFactory** factory) {
    for (const com::ClassEntry& entry : classes().entries)
        if (clsid && base::equal_ignoring_case(entry.clsid, clsid)) {
            *factory = entry.factory;
            return com::s_ok;
        }
    return com::class_not_available;
}

// Objects keep the module's code in use; a module loaded for them stays loaded.
extern "C" __attribute__((visibility("default"))) com::HResult DllCanUnloadNow() { return com::s_false; }

// Registers each class's progid and clsid against the module's absolute path. An exception from
// opening the machine or from any registration is turned into self_registration_failed.
extern "C" __attribute__((visibility("default"))) com::HResult DllRegisterServer() {
    try {
        auto machine = platform::machine::Machine::open_default();
        for (const com::ClassEntry& entry : classes().entries)
            platform::registry::register_class(*machine, {entry.progid, entry.clsid, module_file().string()});
        return com::s_ok;
    } catch (...) {
        return com::self_registration_failed;
    }
}

// Removal is keyed on the module path alone, so it does not build the class list.
extern "C" __attribute__((visibility("default"))) com::HResult DllUnregisterServer() {
    try {
        auto machine = platform::machine::Machine::open_default();
        platform::registry::unregister_module(*machine, module_file().string());
        return com::s_ok;
    } catch (...) {
        return com::self_registration_failed;
    }
}
