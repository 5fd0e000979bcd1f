// Server, login and password values through the real drivers: each reaches the
// server byte for byte, or the call is refused before anything is connected.
#include <unistd.h>

#include <filesystem>
#include <mutex>

#include "admin/databases/quoting.h"
#include "platform/odbc/connection.h"
#include "support/loopback_listener.h"
#include "support/mariadb_server.h"
#include "support/temp_machine.h"

namespace vestra::admin::databases {
namespace {

using base::Variant;

// A SQL Server stand-in that answers the pre-login message (no encryption) and
// records the login and password of the login message that follows.
class TdsLoginRecorder {
public:
    TdsLoginRecorder() : listener_([this](int fd) { serve(fd); }) {}
    std::string port() const { return listener_.port(); }
    int accepted() const { return listener_.accepted(); }
    std::vector<std::pair<std::string, std::string>> logins() {
        std::lock_guard lock(mutex_);
        return logins_;
    }

private:
    // One message: its type and the payload of all its packets.
    static bool read_message(int fd, uint8_t& type, std::string& payload) {
        for (;;) {
            uint8_t header[8];
            if (!testing::read_exactly(fd, header, sizeof header)) return false;
            const size_t length = static_cast<size_t>(header[2] << 8 | header[3]);
            if (length < 8) return false;
            std::string part(length - 8, '\0');
            if (!testing::read_exactly(fd, part.data(), part.size())) return false;
            type = header[0];
            payload += part;
            if (header[1] & 0x01) return true;
        }
    }

    // A UCS-2 field of the login message, as UTF-8 (the BMP); the password's
    // bytes are unscrambled.
    static std::string field(const std::string& login, size_t at, bool scrambled) {
        auto byte = [&](size_t i) {
            auto b = static_cast<uint8_t>(login[i]);
            return scrambled ? static_cast<uint8_t>((b ^ 0xA5) << 4 | (b ^ 0xA5) >> 4) : b;
        };
        auto u16 = [&](size_t i) { return static_cast<size_t>(static_cast<uint8_t>(login[i]) | static_cast<uint8_t>(login[i + 1]) << 8); };
        const size_t offset = u16(at), chars = u16(at + 2);
        std::string text;
        for (size_t i = 0; i < chars; ++i) {
            const unsigned unit = byte(offset + 2 * i) | static_cast<unsigned>(byte(offset + 2 * i + 1)) << 8;
            if (unit < 0x80) {
                text += static_cast<char>(unit);
            } else if (unit < 0x800) {
                text += static_cast<char>(0xC0 | unit >> 6);
                text += static_cast<char>(0x80 | (unit & 0x3F));
            } else {
                text += static_cast<char>(0xE0 | unit >> 12);
                text += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
                text += static_cast<char>(0x80 | (unit & 0x3F));
            }
        }
        return text;
    }

    void serve(int fd) {
        uint8_t type = 0;
        std::string payload;
        if (!read_message(fd, type, payload) || type != 0x12) return;
        // Pre-login answer: version option (6 bytes), encryption option "not supported".
        const std::string options{'\x00', '\x00', '\x0B', '\x00', '\x06', '\x01', '\x00', '\x11', '\x00', '\x01', '\xFF'};
        const std::string data{'\x0F', '\x00', '\x07', '\xD0', '\x00', '\x00', '\x02'};
        const std::string body = options + data;
        const size_t total = 8 + body.size();
        testing::write_all(fd, std::string{'\x04', '\x01', '\x00', static_cast<char>(total), '\x00', '\x00', '\x01', '\x00'} + body);
        payload.clear();
        if (!read_message(fd, type, payload) || type != 0x10 || payload.size() < 56) return;
        {
            std::lock_guard lock(mutex_);
            logins_.emplace_back(field(payload, 40, false), field(payload, 44, true));
        }
        testing::hang_up(fd);
    }

    std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> logins_;
    testing::LoopbackListener listener_;
};

class DriverValues : public testing::TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        for (const char* key : {"sqlserver_connect_seconds", "mysql_connect_seconds", "database_statement_seconds"})
            machine->set_setting(key, "2");
    }
};

TEST_F(DriverValues, SqlServerLoginAndPasswordReachTheServerExactlyOrAreRefused) {
    struct Case {
        std::string value;
        bool carried;
    };
    const std::vector<Case> cases{
        {"a;b", true},         {"{a", true},           {"p}w", true},          {"x=1", true},
        {" pad ", true},       {"in side", true},      {"x};pwd=INJ;", false}, {";{}=", false},
        {"{w}", false},        {"};pwd=x;", false},
        // Not Latin-1: the text as given, in UTF-8.
        {"jürgen", true},      {"pässwort", true},     {"管理员", true},
        // Longer than a login or password the server keeps whole.
        {std::string(129, 'a'), false},                {std::string(65540, 'p'), false},
    };
    for (const Case& c : cases) {
        for (const bool as_login : {true, false}) {
            TdsLoginRecorder server;
            const std::string login = as_login ? c.value : "sa", password = as_login ? "pw" : c.value;
            std::vector<Variant> args{"shop", login, password, "127.0.0.1", server.port(), ""};
            EXPECT_EQ(testing::text_of(call("zipmssql", args)), "-195023") << c.value.substr(0, 20);
            if (c.carried) {
                EXPECT_EQ(server.logins(), (std::vector<std::pair<std::string, std::string>>{{login, password}}))
                    << c.value.substr(0, 20) << (as_login ? " as login" : " as password");
            } else {
                EXPECT_EQ(server.accepted(), 0) << c.value.substr(0, 20) << (as_login ? " as login" : " as password");
            }
        }
    }
}

// The driver manager reads a text's length as 16 bits: a text of 65536 more
// bytes than a whole connection text would connect with that text alone.
TEST_F(DriverValues, ConnectionTextTooLongForTheDriverManagerIsRefused) {
    TdsLoginRecorder server;
    const std::string whole = "Driver={sql server};TDS_Version=7.4;server=127.0.0.1;port=" + server.port() + ";uid=sa;pwd=x;";
    const std::string text = whole + "Description=" + std::string(65536 - 12, 'a');
    EXPECT_THROW(platform::odbc::open(*machine, text, 2, 2), platform::odbc::Error);
    EXPECT_EQ(server.accepted(), 0);
}

TEST_F(DriverValues, SqlServerTextCannotSetDriverKeys) {
    const std::filesystem::path dump = std::filesystem::path(::testing::TempDir()) / ("tdsdump" + std::to_string(getpid()));
    for (const std::string& name : {"127.0.0.1;DumpFile=" + dump.string(), "x};DumpFile=" + dump.string() + ";"}) {
        std::vector<Variant> args{"shop", "sa", "secret", name, "", ""};
        EXPECT_EQ(testing::text_of(call("zipmssql", args)), "-195023") << name;
        EXPECT_FALSE(std::filesystem::exists(dump)) << name;
    }
}

TEST_F(DriverValues, MysqlAdministratorAccountReachesTheServerExactly) {
    using testing::MariadbServer;
    // A real server answers: the default waits, not the short ones meant for
    // silent peers, so a busy machine does not fail a statement.
    machine->set_setting("mysql_connect_seconds", "15");
    machine->set_setting("database_statement_seconds", "30");
    const std::string tag = std::to_string(getpid());
    struct Case {
        std::string user, password, near_miss;
    };
    const std::vector<Case> cases{
        {"adm;{x}=" + tag, " pw ", "pw"},
        // A leading blank only: the server drops a user name's trailing blanks when it
        // reloads its grant tables (any FLUSH PRIVILEGES, of any test at once), and
        // such an account can no longer log in under its own name.
        {" sp" + tag, "x};PASSWORD=INJ;", "x}"},
        {"u}" + tag, "\tpw}}\t", "pw}"},
        {"v" + tag, "};pwd=x;", "INJ"},
    };
    auto root = platform::odbc::open(*machine, platform::odbc::DataSource{"MySQL ODBC 5.1 Driver",
                                                                          {{"SERVER", "127.0.0.1"}, {"PORT", MariadbServer::port()}},
                                                                          MariadbServer::admin_user,
                                                                          MariadbServer::admin_password});
    for (const Case& c : cases) {
        const std::string account = mysql_literal(c.user) + "@'localhost'";
        root->execute("CREATE USER " + account + " IDENTIFIED BY " + mysql_literal(c.password));
        root->execute("GRANT ALL PRIVILEGES ON *.* TO " + account);
        // An account with no rows: nothing to change once logged in.
        std::vector<Variant> args{"nobody" + tag, "x", c.user, c.password, "127.0.0.1", MariadbServer::port()};
        EXPECT_EQ(testing::text_of(call("mysqlpass", args)), "1") << "[" << c.user << "] [" << c.password << "]";
        std::vector<Variant> wrong{"nobody" + tag, "x", c.user, c.near_miss, "127.0.0.1", MariadbServer::port()};
        EXPECT_EQ(testing::text_of(call("mysqlpass", wrong)), "-175123") << c.user;
    }
    // A server text that would set driver keys is no host name: refused.
    std::vector<Variant> keys{"nobody" + tag, "x", MariadbServer::admin_user, MariadbServer::admin_password,
                              "127.0.0.1;OPTION=0", MariadbServer::port()};
    EXPECT_EQ(testing::text_of(call("mysqlpass", keys)), "-175123");
}

}  // namespace
}  // namespace vestra::admin::databases
