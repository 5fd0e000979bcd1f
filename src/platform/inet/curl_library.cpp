#include "platform/inet/curl_library.h"

#include <dlfcn.h>

#include "base/error.h"

namespace vestra::platform::inet {
namespace {

[[noreturn]] void cannot_load(const std::string& file, const char* why) {
    throw base::Error(module_not_found, "The library " + file + " could not be loaded: " +
                                            (why ? why : "unknown reason"));
}

template <typename Function>
void resolve(void* handle, const std::string& file, const char* symbol, Function& out) {
    void* address = dlsym(handle, symbol);
    if (!address) cannot_load(file, dlerror());
    out = reinterpret_cast<Function>(address);
}

}  // namespace

CurlLibrary load_curl_library(const std::string& file) {
    // Kept open for the life of the process: handles of it may outlive any caller.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) cannot_load(file, dlerror());
    CurlLibrary curl{};
    resolve(handle, file, "curl_global_init", curl.global_init);
    resolve(handle, file, "curl_easy_init", curl.easy_init);
    resolve(handle, file, "curl_easy_cleanup", curl.easy_cleanup);
    resolve(handle, file, "curl_easy_reset", curl.easy_reset);
    resolve(handle, file, "curl_easy_setopt", curl.easy_setopt);
    resolve(handle, file, "curl_easy_perform", curl.easy_perform);
    resolve(handle, file, "curl_slist_append", curl.slist_append);
    resolve(handle, file, "curl_slist_free_all", curl.slist_free_all);
    return curl;
}

const CurlLibrary& curl_library() {
    // A failed load is tried again on the next fetch (a static's initialiser that throws).
    static const CurlLibrary curl = [] {
        CurlLibrary loaded = load_curl_library(VESTRA_CURL_SONAME);
        if (loaded.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw base::Error(module_not_found, "The library " VESTRA_CURL_SONAME " could not be initialised");
        return loaded;
    }();
    return curl;
}

}  // namespace vestra::platform::inet
