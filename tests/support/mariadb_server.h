#pragma once
// The real MariaDB server of the database tests (support/mariadb_server.sh). Under
// ctest one server serves the whole program, started and stopped by a ctest
// fixture that names its state folder in VESTRA_MARIADB_STATE; a program run on
// its own starts a server of its own here and stops it at the end.
#include <gtest/gtest.h>

#include <string>

namespace vestra::testing {

class MariadbServer : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    // Loopback port of the server (never 3306). MYSQL_UNIX_PORT names its socket
    // for the client programs that tests start.
    static const std::string& port();
    static constexpr const char* admin_user = "vestraadmin";
    static constexpr const char* admin_password = "adm;pw={x}";

private:
    std::string state_;
    bool own_ = false;
};

}  // namespace vestra::testing
