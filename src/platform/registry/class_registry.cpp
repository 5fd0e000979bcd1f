/*
 * Keeps a table mapping programmatic ids to a class id and a shared-library path, and creates
 * objects by loading that library and asking its class factory. Creation goes through find_class,
 * the loaded-module cache, the module's exported class-object function and the factory's create,
 * and each failure along that path becomes one "can't create object" error with its reason.
 * Modules are shared by every caller through a process-wide cache.
 */
#include "platform/registry/class_registry.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace vestra::platform::registry {
using platform::machine::Machine;
using platform::machine::Store;
using namespace com;

namespace {

void migrate(Store& store) {
    // progid compares case-insensitively, so "A.B" and "a.b" find and conflict on the same row.
    store.migrate("com_registry", {
        "CREATE TABLE com_classes (progid TEXT PRIMARY KEY COLLATE NOCASE, clsid TEXT NOT NULL,"
        " module_path TEXT NOT NULL)",
    });
}

[[noreturn]] void cannot_create(std::string_view progid, const std::string& why) {
    throw base::Error(base::errors::cannot_create_object,
                      "ActiveX component can't create object: '" + std::string(progid) + "' (" + why + ")");
}

// Modules stay loaded for the life of the process, as in-process servers do
// while objects of theirs may live.
void* load_module(const std::string& path) {
    // Process-wide and guarded by the mutex; handles are never closed, and a failed load is not
    // cached, so a later call tries the path again.
    static std::mutex mutex;
    static std::map<std::string, void*> loaded;
    std::lock_guard lock(mutex);
    if (auto it = loaded.find(path); it != loaded.end()) return it->second;
    // Bound lazily: a call binds only the functions it reaches. Modules are linked
    // with no undefined symbols, and symbol versions are still checked here.
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) return nullptr;
    loaded.emplace(path, handle);
    return handle;
}

}  // namespace

void register_class(Machine& machine, const Registration& r) {
    migrate(machine.store());
    // Registering a progid again replaces its class id and module instead of failing.
    machine.store()
        .prepare("INSERT INTO com_classes(progid, clsid, module_path) VALUES(?, ?, ?) ON CONFLICT(progid) DO UPDATE"
                 " SET clsid = excluded.clsid, module_path = excluded.module_path")
        .bind(1, r.progid)
        .bind(2, r.clsid)
        .bind(3, r.module_path)
        .run();
}

void unregister_module(Machine& machine, std::string_view module_path) {
    migrate(machine.store());
    // Removes every progid served by that module.
    machine.store().prepare("DELETE FROM com_classes WHERE module_path = ?").bind(1, module_path).run();
}

std::optional<Registration> find_class(Machine& machine, std::string_view progid) {
    migrate(machine.store());
    auto q = machine.store().prepare("SELECT progid, clsid, module_path FROM com_classes WHERE progid = ?");
    q.bind(1, progid);
    if (!q.step()) return std::nullopt;
    return Registration{q.text(0), q.text(1), q.text(2)};
}

std::vector<Registration> list_classes(Machine& machine) {
    migrate(machine.store());
    std::vector<Registration> all;
    auto q = machine.store().prepare("SELECT progid, clsid, module_path FROM com_classes ORDER BY progid");
    while (q.step()) all.push_back({q.text(0), q.text(1), q.text(2)});
    return all;
}

std::shared_ptr<Object> create_object(const std::shared_ptr<Machine>& machine, std::string_view progid) {
    const auto registration = find_class(*machine, progid);
    if (!registration) cannot_create(progid, "not registered");
    void* module = load_module(registration->module_path);
    // The loader's own message becomes the reason.
    if (!module) cannot_create(progid, dlerror());
    auto get_class_object = reinterpret_cast<GetClassObjectFn>(dlsym(module, kGetClassObject));
    if (!get_class_object) cannot_create(progid, "module has no class factory");
    ClassFactory* factory = nullptr;
    // A failing status and a null factory both count as the class being unavailable.
    if (get_class_object(registration->clsid.c_str(), &factory) != s_ok || !factory)
        cannot_create(progid, "class not available");
    // The object gets the machine root as text and a store lent from the shared machine.
    auto object = factory->create({machine->root().string(), Machine::lend_store(machine)});
    if (!object) cannot_create(progid, "the class could not make an object");
    return object;
}

std::shared_ptr<Object> CreateObject(std::string_view progid) {
    return create_object(Machine::open_default(), progid);
}

HResult call_module_export(const std::string& module_path, const char* export_name) {
    void* module = load_module(module_path);
    if (!module) throw base::Error(base::errors::file_not_found, std::string("cannot load module: ") + dlerror());
    auto fn = reinterpret_cast<PlainExportFn>(dlsym(module, export_name));
    // Unlike create_object, failures here raise file_not_found or unknown_name; otherwise the
    // export's own result is returned as is.
    if (!fn) throw base::Error(base::errors::unknown_name, std::string("module has no ") + export_name);
    return fn();
}

}  // namespace vestra::platform::registry
