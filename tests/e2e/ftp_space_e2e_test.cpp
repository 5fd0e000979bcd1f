// FTP space operations forwarded from the master to a controlled server: the
// space is made, measured and removed there, with its nested quota calls passing
// the access check again.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/machine/machine.h"
#include "platform/quota/directory_quotas.h"
#include "support/two_servers.h"

namespace vestra::testing {
namespace {
namespace fs = std::filesystem;

class FtpSpaceEndToEnd : public TwoServers {
protected:
    void SetUp() override {
        TwoServers::SetUp();
        fs::create_directories(c_drive() / "ftp");
        fs::create_directories(c_drive() / "servu");
        std::ofstream(c_drive() / "servu" / "ServUdaemon.ini");
        access_file("&" + access_digest("secret") + "&All_IP");
    }
    fs::path c_drive() const { return dir / "controlled" / "machine" / "drives" / "c"; }
    std::string master(const std::string& member, const std::vector<std::string>& own) {
        const Finished f = TwoServers::master(member, own);
        EXPECT_EQ(f.status, 0) << f.err;
        return f.out;
    }
};

TEST_F(FtpSpaceEndToEnd, MakesMeasuresAndRemovesASpaceWithADirectoryQuota) {
    // ftpid ftpuser password path spacenum servuftpnum servupath csnum numid sdomain usergroup quota
    ASSERT_EQ(master("ftpspacecreat", {"1", "alice", "pw", "C:\\ftp", "5", "1", "C:\\servu", "3", "", "", "Users", "2"}),
              "1\n");
    EXPECT_TRUE(fs::is_directory(c_drive() / "ftp" / "alice"));
    std::ifstream in(c_drive() / "servu" / "ServUdaemon.ini", std::ios::binary);
    EXPECT_NE(std::string((std::istreambuf_iterator<char>(in)), {}).find("[USER=alice|1]"), std::string::npos);
    auto controlled = platform::machine::Machine::open(dir / "controlled" / "machine");
    EXPECT_EQ(platform::quota::quotas_covering(*controlled, c_drive() / "ftp" / "alice").size(), 1u);

    std::ofstream(c_drive() / "ftp" / "alice" / "a.bin") << std::string(3072, 'x');
    EXPECT_EQ(master("ftpusespace", {"C:\\ftp", "alice", "1"}), "3\n");

    // ftpid ftpuser path servuftpnum servupath delfilenum sdomain quota
    EXPECT_EQ(master("delftpspace", {"1", "alice", "C:\\ftp", "1", "C:\\servu", "1", "", "2"}), "1\n");
    EXPECT_FALSE(fs::exists(c_drive() / "ftp" / "alice"));
    EXPECT_TRUE(platform::quota::list_directory_quotas(*controlled).empty());
    EXPECT_EQ(master("ftpusespace", {"C:\\ftp", "alice", "1"}), "-300100\n");

    // Protected accounts and folders are refused there too, nothing made.
    EXPECT_EQ(master("ftpspacecreat",
                     {"1", "EasyMailSvc", "pw", "C:\\ftp", "5", "0", "", "3", "", "", "Administrators", "1"}),
              "-601235\n");
    EXPECT_EQ(master("ftpresumption", {"1", "Guest", "pw", "C:\\ftp", "5", "7", "", "3", "", "", "Users", "2"}),
              "-601235\n");
    EXPECT_EQ(master("ftpspacecreat",
                     {"1", "system32", "pw", "C:\\WINDOWS", "5", "1", "C:\\servu", "3", "", "", "Users", "2"}),
              "-601235\n");
    EXPECT_TRUE(platform::quota::list_directory_quotas(*controlled).empty());
    EXPECT_TRUE(fs::is_empty(c_drive() / "ftp"));
}

}  // namespace
}  // namespace vestra::testing
