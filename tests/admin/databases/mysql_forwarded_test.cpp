// The MySQL operations called on a master and forwarded through the receiving
// page to a controlled server, which works on the real MariaDB server.
#include <unistd.h>

#include <filesystem>

#include "support/mariadb_server.h"
#include "support/two_servers.h"

namespace vestra::testing {
namespace {

class MysqlForwarded : public TwoServers {};

TEST_F(MysqlForwarded, CreateAndDropOnTheControlledServer) {
    access_file("&" + access_digest("secret") + "&All_IP");
    std::filesystem::create_directories(dir / "controlled" / "machine" / "drives" / "c" / "mysql");
    // Names holding "_" reach the controlled server whole.
    const std::string user = "fwd_" + std::to_string(getpid()), db = "shop_db" + std::to_string(getpid());
    const std::vector<std::string> server{MariadbServer::admin_user, MariadbServer::admin_password, "127.0.0.1",
                                          MariadbServer::port()};
    std::vector<std::string> create{user, "pw", db};
    create.insert(create.end(), server.begin(), server.end());
    create.insert(create.end(), {"2", "C:\\mysql", "20"});
    EXPECT_EQ(master("mysqlcreate", create).out, "1\n");
    // The second time the database is there: the failure code comes back.
    EXPECT_EQ(master("mysqlcreate", create).out, "-175123\n");

    std::vector<std::string> drop{user, db};
    drop.insert(drop.end(), server.begin(), server.end());
    drop.push_back("2");
    EXPECT_EQ(master("mysqldel", drop).out, "1\n");
    EXPECT_EQ(master("mysqldel", drop).out, "-175123\n");

    // Refused on the controlled server before anything is connected.
    create[0] = "";
    EXPECT_EQ(master("mysqlcreate", create).out, "-175123\n");
    EXPECT_EQ(master("mysqlspnum", {"..", "99999", "C:\\mysql"}).out, "-150252\n");
}

}  // namespace
}  // namespace vestra::testing
