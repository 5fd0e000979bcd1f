/*
 * Sets up a googletest environment for a MariaDB server. It reuses a state folder named by
 * VESTRA_MARIADB_STATE or creates a temporary one, runs the support script's start command on it,
 * and reads back the port and socket path the script wrote there. TearDown stops and removes only
 * a folder it created itself.
 */
#include "support/mariadb_server.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "support/child.h"

namespace vestra::testing {

namespace {

// Returned by port(); it stays empty until SetUp has run.
std::string g_port;

const std::string kScript = std::string(VESTRA_TESTS_DIR) + "/support/mariadb_server.sh";

std::string first_line(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

void MariadbServer::SetUp() {
    if (const char* shared = getenv("VESTRA_MARIADB_STATE")) {
        state_ = shared;
    } else {
        char pattern[] = "/tmp/vestra-mariadb-state-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        state_ = pattern;
        own_ = true;
    }
    const Finished started = run_tool({kScript, "start", state_});
    ASSERT_EQ(started.status, 0) << started.err;
    g_port = first_line(std::filesystem::path(state_) / "port");
    setenv("MYSQL_UNIX_PORT", first_line(std::filesystem::path(state_) / "socket").c_str(), 1);
}

void MariadbServer::TearDown() {
    if (!own_) return;
    run_tool({kScript, "stop", state_});
    std::filesystem::remove_all(state_);
}

const std::string& MariadbServer::port() { return g_port; }

}  // namespace vestra::testing
