// libcurl opened on first use: the functions resolved, a clear error without it.
#include "platform/inet/curl_library.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "platform/library/shared_library.h"

namespace vestra::platform::inet {
namespace {

// Setting the URL only stores an option; no request is made. The second call to curl_library must
// return the same object, so the library is opened once and then shared.
TEST(CurlLibrary, OpensTheLibraryTheBuildFound) {
    const CurlLibrary& curl = curl_library();
    CURL* handle = curl.easy_init();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(curl.easy_setopt(handle, CURLOPT_URL, "http://127.0.0.1/"), CURLE_OK);
    curl.easy_cleanup(handle);
    EXPECT_EQ(&curl_library(), &curl);
}

// A file that cannot be opened is named in the message; a library that opens but lacks libcurl's
// functions names the function it lacked. Both cases report module_not_found and "could not be
// loaded".
TEST(CurlLibrary, AMissingOrWrongLibraryIsAClearError) {
    struct Case {
        std::string file, told;
    };
    const Case cases[] = {
        {"libvestra-no-such-curl.so.4", "libvestra-no-such-curl.so.4"},
        {"libm.so.6", "curl_global_init"},  // there, but not libcurl
    };
    for (const Case& c : cases) {
        try {
            load_curl_library(c.file);
            ADD_FAILURE() << c.file << " loaded";
        } catch (const base::Error& e) {
            EXPECT_EQ(e.number(), library::module_not_found);
            EXPECT_NE(e.description().find(c.told), std::string::npos) << e.description();
            EXPECT_NE(e.description().find("could not be loaded"), std::string::npos) << e.description();
        }
    }
}

}  // namespace
}  // namespace vestra::platform::inet
