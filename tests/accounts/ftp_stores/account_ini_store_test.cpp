// The account-ini store: one ini file per account.
#include "platform/fs/files.h"
#include "platform/machine/clock.h"
#include "store_fixture.h"

namespace vestra::accounts::ftp_stores::testing {
namespace {

using base::Variant;

class AccountIniStore : public StoreTest {
protected:
    static constexpr std::string_view domain = "example.com";
    // Account files sit in a users folder under the domain folder; SetUp makes only the domain
    // folder, so a successful add has to make the users level itself.
    const std::string folder = std::string(serv) + "\\Accounts\\example.com\\users";

    void SetUp() override {
        StoreTest::SetUp();
        // The clock setting is pinned to one local moment, so anything the store dates comes out
        // the same on every run and the golden files can match.
        const auto moment = platform::machine::moment_of_local({2024, 5, 31, 14, 39, 57});
        ASSERT_TRUE(moment);
        machine->set_setting("clock", std::to_string(*moment));
        std::filesystem::create_directories(win(std::string(serv) + "\\Accounts\\example.com"));
    }

    // Path of one account's ini file, named after the account inside the users folder.
    std::string account(std::string_view name) { return folder + "\\" + std::string(name) + ".ini"; }
    std::string add(std::string_view name, std::string_view password = "pw", std::string_view spacenum = "1") {
        // Arguments go as name, password, space number, home root, server folder, domain;
        // result_of gives the answer back as text.
        return result_of(call("genekstwoservu", {Variant(name), Variant(password), Variant(spacenum), Variant(www),
                                                 Variant(serv), Variant(domain)}));
    }
    std::string remove(std::string_view name) {
        return result_of(call("genedeltwoservu", {Variant(name), Variant(serv), Variant(domain)}));
    }
};

TEST_F(AccountIniStore, AddEditAndDeleteWriteTheGoldenFiles) {
    EXPECT_EQ(add("carol", "pw-carol", "50"), "1");
    EXPECT_TRUE(matches(golden("account_ini_added.ini"), read(account("carol"))));
    // A new account file gets mode 0640.
    EXPECT_EQ(perms(account("carol")), std::filesystem::perms(0640));

    EXPECT_EQ(result_of(call("geneedittwoservpass", {"carol", "new-carol", Variant(serv), Variant(domain)})), "1");
    EXPECT_TRUE(matches(golden("account_ini_password.ini"), read(account("carol"))));

    // The space number may arrive as a double as well as text.
    EXPECT_EQ(result_of(call("geneedittwoservspnum", {"carol", 200.0, Variant(serv), Variant(domain)})), "1");
    EXPECT_TRUE(matches(golden("account_ini_space.ini"), read(account("carol"))));

    EXPECT_EQ(remove("carol"), "1");
    EXPECT_FALSE(exists(account("carol")));
    // A second delete finds no file and answers 0, not an error.
    EXPECT_EQ(remove("carol"), "0");
}

TEST_F(AccountIniStore, ExistingAndMissingAccounts) {
    write(account("carol"), "mine");
    EXPECT_EQ(add("carol"), "0");
    // An add over an existing file answers 0 and leaves its text as it was.
    EXPECT_EQ(read(account("carol")), "mine");
    EXPECT_EQ(result_of(call("geneedittwoservpass", {"dave", "x", Variant(serv), Variant(domain)})), "0");
    // An edit in a domain that has no folder answers 0, whereas an add there fails with error 76.
    EXPECT_EQ(result_of(call("geneedittwoservspnum", {"dave", "1", Variant(serv), "nodomain"})), "0");
    EXPECT_EQ(remove("dave"), "0");
}

TEST_F(AccountIniStore, EditsKeepOtherLinesAndTheLastLineEnds) {
    // A file not written by this system: no final CR LF, keys in another order.
    write(account("dave"), "[Account]\r\nPasswordEnabled=-1\r\nPassword=old\r\nQuotaMax=1\r\nPassword=again");
    ASSERT_EQ(result_of(call("geneedittwoservpass", {"dave", "pw", Variant(serv), Variant(domain)})), "1");
    const std::string pw = "Password=MD5:" + md5_text("pw");
    // Both Password= lines get the MD5 value while the PasswordEnabled line is kept, and the last
    // line gains its CR LF.
    EXPECT_EQ(read(account("dave")), "[Account]\r\nPasswordEnabled=-1\r\n" + pw + "\r\nQuotaMax=1\r\n" + pw + "\r\n");
}

TEST_F(AccountIniStore, FailuresReachTheCaller) {
    // other.org has no domain folder, and the add reports error 76 rather than making one.
    EXPECT_EQ(result_of(call("genekstwoservu", {"carol", "pw", "1", Variant(www), Variant(serv), "other.org"})),
              "error 76");
    // An empty space number fails with error 13 before any file is written.
    EXPECT_EQ(add("carol", "pw", ""), "error 13");
    EXPECT_FALSE(exists(account("carol")));
    ASSERT_EQ(add("carol"), "1");
    platform::fs::set_attributes(*machine, account("carol"), platform::fs::attribute::read_only);
    // With the file read-only the delete reports error 70 and the file stays.
    EXPECT_EQ(remove("carol"), "error 70");
    EXPECT_TRUE(exists(account("carol")));
}

}  // namespace
}  // namespace vestra::accounts::ftp_stores::testing
