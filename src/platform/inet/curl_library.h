#pragma once
// libcurl opened on the first fetch, so that processes that never fetch a URL
// (most calls) do not load it and everything it depends on.
#include <curl/curl.h>

#include <cstdint>
#include <string>

namespace vestra::platform::inet {

// The functions of libcurl that the fetches use.
struct CurlLibrary {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    void (*easy_reset)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
};

// Windows' "The specified module could not be found." as an HRESULT.
inline constexpr int32_t module_not_found = static_cast<int32_t>(0x8007007E);

// libcurl (the file the build found), opened and initialised once per process.
// Raises base::Error(module_not_found) when it cannot be loaded or lacks a function.
const CurlLibrary& curl_library();
// The same from a given file, not kept: for the error path.
CurlLibrary load_curl_library(const std::string& file);

}  // namespace vestra::platform::inet
