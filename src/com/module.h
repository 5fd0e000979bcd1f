#pragma once
// What a component module exports, in the shape of an in-process server: a class
// factory per class id, self-registration into the machine's class registry, and
// an unload test.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "com/object.h"

namespace vestra::com {

using HResult = int32_t;
inline constexpr HResult s_ok = 0;
inline constexpr HResult s_false = 1;
inline constexpr HResult class_not_available = static_cast<HResult>(0x80040111);
inline constexpr HResult self_registration_failed = static_cast<HResult>(0x80040200);

// The machine of the thread that makes an object: its folder and its open store
// connection, lent so that an in-process object works on it instead of opening
// the store a second time (the loan keeps the connection open while the object
// holds it). No connection: the object opens the process's default machine.
struct CreatorMachine {
    std::string root;
    std::shared_ptr<void> store;
};

class ClassFactory {
public:
    virtual ~ClassFactory() = default;
    // nullptr when the object cannot be made.
    virtual std::shared_ptr<Object> create(const CreatorMachine& machine) = 0;
};

// One class a module offers: its programmatic id ("vestra_m.host") and class id.
struct ClassEntry {
    std::string progid;
    std::string clsid;
    ClassFactory* factory;
};

// The export names, looked up with dlsym.
inline constexpr const char* kGetClassObject = "DllGetClassObject";
inline constexpr const char* kCanUnloadNow = "DllCanUnloadNow";
inline constexpr const char* kRegisterServer = "DllRegisterServer";
inline constexpr const char* kUnregisterServer = "DllUnregisterServer";

using GetClassObjectFn = HResult (*)(const char* clsid, ClassFactory** factory);
using PlainExportFn = HResult (*)();

}  // namespace vestra::com
