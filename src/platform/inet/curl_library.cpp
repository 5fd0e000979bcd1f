/*
 * Resolves the libcurl functions the fetches use from a shared library file and runs libcurl's
 * global initialisation once they are all found.
 */
#include "platform/inet/curl_library.h"

#include "platform/library/shared_library.h"

namespace vestra::platform::inet {

CurlLibrary load_curl_library(const std::string& file) {
    const library::SharedLibrary curl(file);
    CurlLibrary api{};
    curl.resolve("curl_global_init", api.global_init);
    curl.resolve("curl_easy_init", api.easy_init);
    curl.resolve("curl_easy_cleanup", api.easy_cleanup);
    curl.resolve("curl_easy_reset", api.easy_reset);
    curl.resolve("curl_easy_setopt", api.easy_setopt);
    curl.resolve("curl_easy_perform", api.easy_perform);
    curl.resolve("curl_easy_getinfo", api.easy_getinfo);
    curl.resolve("curl_slist_append", api.slist_append);
    curl.resolve("curl_slist_free_all", api.slist_free_all);
    // Initialisation runs only after every function has resolved; its failure is raised through
    // the library object like a missing function.
    if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) curl.fail("curl_global_init failed");
    return api;
}

const CurlLibrary& curl_library() {
    // A static whose initialiser throws is tried again on the next call.
    static const CurlLibrary curl = load_curl_library(VESTRA_CURL_SONAME);
    return curl;
}

}  // namespace vestra::platform::inet
