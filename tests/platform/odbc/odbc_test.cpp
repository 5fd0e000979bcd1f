// Connections over unixODBC: connection-text values, the registered drivers'
// failure paths, fault rules, no secret in any error, and what a driver reads
// of its data source.
#include <stdlib.h>

#include <fstream>

#include "platform/machine/fault_rules.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/connection_text.h"
#include "platform/odbc/source_profile.h"
#include "support/temp_machine.h"

namespace vestra::platform::odbc {
namespace {

TEST(ConnectionText, ValuesStayOneValueOfTheirKey) {
    const std::optional<std::string> refused;
    struct Case {
        std::string value;
        std::optional<std::string> maria, tds;
    };
    const std::vector<Case> cases{
        {"plain", "plain", "plain"},
        {"", "", ""},
        {"in side", "in side", "in side"},
        {"a;b", "{a;b}", "{a;b}"},
        {"x=1", "{x=1}", "x=1"},
        {"{w}", "{{w}}}", refused},
        {"{w", "{{w}", "{{w}"},
        {"p}w", "{p}}w}", "p}w"},
        {"};pwd=x;", "{}};pwd=x;}", refused},
        {"x};pwd=INJ;", "{x}};pwd=INJ;}", refused},
        {" pad", refused, " pad"},
        {"pad\t", refused, "pad\t"},
        {std::string("a\0b", 3), refused, refused},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(connection_value(c.value), c.maria) << c.value;
        EXPECT_EQ(tds_connection_value(c.value), c.tds) << c.value;
        // Read back as the DRIVER value of a text, it is the value again.
        if (c.maria) {
            EXPECT_EQ(driver_name("UID=u;DRIVER=" + *c.maria + ";PWD=p"), c.value) << c.value;
        }
    }
    EXPECT_EQ(driver_name("Driver={sql server};server=."), "sql server");
    EXPECT_EQ(driver_name("server=.;uid=sa"), "");
}

// What the session helper answers when a driver reads a profile key: the
// current data source from memory, anything else from the installer library.
TEST(SourceProfile, KeysOfTheCurrentSourceFromMemoryAllElseFromTheLibrary) {
    const std::string file = ::testing::TempDir() + "odbc" + std::to_string(getpid()) + ".ini";
    std::ofstream(file) << "[elsewhere]\nPORT = 1\n";
    setenv("ODBCINI", file.c_str(), 1);
    detail::set_current_source("vestra7", "Driver = MySQL ODBC 5.1 Driver\nSERVER = 127.0.0.1\nPORT = 13307\n");
    struct Case {
        const char *section, *key, *fallback;
        int size;
        const char* file;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"vestra7", "PORT", "", 64, "odbc.ini", "13307"},
        {"VESTRA7", "port", "", 64, "ODBC.INI", "13307"},
        {"vestra7", "Driver", "", 64, "ODBC.INI", "MySQL ODBC 5.1 Driver"},
        {"vestra7", "SSLCA", "none", 64, "ODBC.INI", "none"},
        {"vestra7", "SERVER", "", 4, "ODBC.INI", "127"},
        {"elsewhere", "PORT", "", 64, "ODBC.INI", "1"},
        {"vestra7", "PORT", "", 64, "odbcinst.ini", ""},
    };
    for (const Case& c : cases) {
        char out[64] = "untouched";
        const int length = detail::profile_string(c.section, c.key, c.fallback, out, c.size, c.file);
        EXPECT_EQ(std::string(out), c.expected) << c.section << " " << c.key << " " << c.file;
        EXPECT_EQ(length, static_cast<int>(c.expected.size())) << c.section << " " << c.key << " " << c.file;
    }
    detail::set_current_source("", "");
    char out[64] = "";
    detail::profile_string("vestra7", "PORT", "gone", out, sizeof out, "ODBC.INI");
    EXPECT_EQ(std::string(out), "gone");
    unsetenv("ODBCINI");
    std::filesystem::remove(file);
}

class Odbc : public testing::TempMachine {
protected:
    // The error of opening `text`; fails the test when it opens.
    Error open_error(const std::string& text, int timeout = kDefaultConnectionTimeout) {
        try {
            open(*machine, text, timeout);
        } catch (const Error& e) {
            return e;
        }
        ADD_FAILURE() << "opened";
        return Error("none", "", 0);
    }
};

TEST_F(Odbc, RegisteredDriversReportAnUnreachableServer) {
    // Loopback port 1: nothing listens, so each driver loads and reports that
    // it could not connect (FreeTDS 20009, the MariaDB client 2002).
    const Error tds = open_error("Driver={sql server};server=127.0.0.1,1;uid=sa;pwd=Secret1", 5);
    EXPECT_EQ(tds.native(), 20009) << tds.what();
    EXPECT_EQ(std::string(tds.what()).find("Secret1"), std::string::npos);
    const Error maria = open_error("DRIVER={MySQL ODBC 5.1 Driver};SERVER=127.0.0.1;PORT=1;USER=u;PASSWORD=Secret2;");
    EXPECT_EQ(maria.native(), 2002) << maria.what();
    EXPECT_EQ(std::string(maria.what()).find("Secret2"), std::string::npos);
}

TEST_F(Odbc, FaultRulesFailOpenBeforeTheDriver) {
    machine::add_fault_rule(machine->store(), {0, "odbc", "Open", "sql server", 77, "refused by rule"});
    try {
        open(*machine, "Driver={sql server};server=127.0.0.1,1;uid=sa;pwd=x");
        ADD_FAILURE() << "opened";
    } catch (const base::Error& e) {
        EXPECT_EQ(e.number(), 77);
    }
}

}  // namespace
}  // namespace vestra::platform::odbc
