/*
 * Opens a shared library with dlopen and looks up symbols with dlsym. Either failure becomes
 * base::Error carrying dlerror's message.
 */
#include "platform/library/shared_library.h"

#include <dlfcn.h>

#include "base/error.h"

namespace vestra::platform::library {

// RTLD_NOW makes unresolved symbols fail here rather than at a later call.
SharedLibrary::SharedLibrary(std::string file) : file_(std::move(file)), handle_(dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) fail(dlerror());
}

void* SharedLibrary::address(const char* symbol) const {
    void* found = dlsym(handle_, symbol);
    if (!found) fail(dlerror());
    return found;
}

void SharedLibrary::fail(const std::string& why) const {
    throw base::Error(module_not_found, "The library " + file_ + " could not be loaded: " + why);
}

}  // namespace vestra::platform::library
