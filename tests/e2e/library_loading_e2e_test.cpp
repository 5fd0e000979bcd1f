// What a master process loads: libcurl only once a call fetches a URL, the ODBC
// driver manager only once a call opens a database connection, libcrypt only once a
// password is hashed.
#include <gtest/gtest.h>

#include <string>

#include "support/two_servers.h"

namespace vestra::testing {
namespace {

const std::string kBin = VESTRA_BIN_DIR;

class LibraryLoading : public TwoServers {
protected:
    // The call through vestractl with the dynamic loader telling which files it opens.
    Finished traced(const std::vector<std::string>& call) const {
        std::vector<std::string> argv{kBin + "/vestractl", "vestra_m.host"};
        argv.insert(argv.end(), call.begin(), call.end());
        std::vector<std::string> environment = env("master");
        environment.push_back("LD_DEBUG=files");
        return run_tool(argv, environment);
    }
    static bool opened(const Finished& run, const std::string& library) {
        return run.err.find("file=" + library) != std::string::npos;
    }
};

TEST_F(LibraryLoading, LibcurlIsOpenedOnlyByACallThatFetches) {
    const Finished local = traced({"username", "1"});
    EXPECT_EQ(local.out, "0\n");
    EXPECT_NE(local.err.find("vestra_m.so"), std::string::npos) << "the loader told nothing: " << local.err;
    for (const char* library : {"libcurl", "libodbc", "libcrypt", "libQt"}) EXPECT_FALSE(opened(local, library)) << library;

    access_file("&" + access_digest("secret") + "&All_IP");
    const Finished forwarded = traced({"testconn", "127.0.0.1", "secret", "asp", port});
    EXPECT_EQ(forwarded.out, "1\n");
    EXPECT_TRUE(opened(forwarded, "libcurl")) << forwarded.err;
}

}  // namespace
}  // namespace vestra::testing
