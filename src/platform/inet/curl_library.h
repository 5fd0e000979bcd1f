#pragma once
// libcurl, opened on the first fetch (platform/library/shared_library.h).
#include <curl/curl.h>

#include <string>

namespace vestra::platform::inet {

// The functions of libcurl that the fetches use.
struct CurlLibrary {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
};

// libcurl (the file the build found), opened and initialised once per process.
// Raises base::Error(library::module_not_found) when it cannot be loaded or lacks
// a function; the next fetch tries again.
const CurlLibrary& curl_library();
// The same from a given file, not kept: for the error path.
CurlLibrary load_curl_library(const std::string& file);

}  // namespace vestra::platform::inet
