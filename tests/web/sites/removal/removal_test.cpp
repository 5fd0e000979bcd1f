// deletesite and edituserpass over sites made by createsite.
#include <fstream>
#include <future>
#include <thread>

#include "accounts/windows/account_work_lock.h"
#include "host/host_object.h"
#include "platform/quota/directory_quotas.h"
#include "support/lock_watch.h"
#include "web/sites/provisioning/site_fixture.h"

namespace vestra::testing {
namespace {

class Removal : public SiteMachine {
protected:
    void SetUp() override {
        SiteMachine::SetUp();
        // SetUp creates the isapi folder because map_bytes reads SubDomain.ini from it; the file
        // itself is only written by the tests that need one.
        std::filesystem::create_directories(component / "isapi");
        std::filesystem::create_directories(win("C:\\servu"));
        // A ServUDaemon.ini with only a GLOBAL and a Domain1 section gives the servuftpnum "1"
        // cases a store file to add the account to and remove it from.
        std::ofstream(win("C:\\servu") / "ServUDaemon.ini") << "[GLOBAL]\r\n\r\n[Domain1]\r\n";
    }
    // deletesite arguments for the site numbered 1 made by create(); each key in `changes`
    // replaces the default of the same name, and any new key is added.
    std::string remove(const Named& changes = {}) {
        Named named{{"ifid", "1"},        {"ftpid", "1"},      {"iissapp", ""}, {"servuftpnum", "0"},
                    {"servupath", ""},    {"delfilenum", "0"}, {"sdomain", ""}, {"quota", "1"}};
        for (const auto& [k, v] : changes) named[k] = v;
        return text_of(run("deletesite", named));
    }
    // edituserpass arguments for site 1 with the new password "N3w-pass", overridden by key as in
    // remove.
    std::string password(const Named& changes = {}) {
        Named named{{"ifid", "1"}, {"password", "N3w-pass"}, {"iissapp", ""}, {"servuftpnum", "0"}, {"servupath", ""},
                    {"sdomain", ""}};
        for (const auto& [k, v] : changes) named[k] = v;
        return text_of(run("edituserpass", named));
    }
    // Reads the whole file in binary mode so the CRLF line ends can be compared byte for byte; if
    // the file is absent the stream fails and the result is an empty string.
    std::string map_bytes() {
        std::ifstream in(component / "isapi" / "SubDomain.ini", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    std::string servu() {
        std::ifstream in(win("C:\\servu\\ServUDaemon.ini"), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
};

TEST_F(Removal, MissingSiteChangesNothing) {
    ASSERT_EQ(create(), "1");
    // None of these names an existing site: "2" was never made, "" is empty, and "1/ROOT" is a
    // path below site 1 that must not be taken as site 1 itself.
    for (const Variant& ifid : {Variant("2"), Variant(""), Variant("1/ROOT")}) {
        EXPECT_EQ(remove({{"ifid", ifid}, {"delfilenum", "1"}}), "-600100");
        EXPECT_EQ(password({{"ifid", ifid}}), "-800101");
    }
    // After all six refused calls, the site node, the home folder and bob's original password must
    // still be in place.
    EXPECT_TRUE(node_exists(site("1")));
    EXPECT_TRUE(folder("C:\\www\\bob\\web"));
    EXPECT_TRUE(logs_on("bob", "Pa55-word"));
}

TEST_F(Removal, DeletesiteOfANumberWithLeadingZerosTakesThatSitesMapLines) {
    ASSERT_EQ(create(), "1");
    std::ofstream(component / "isapi" / "SubDomain.ini", std::ios::binary) << "1\t\ta\t\ta.cn\r\n2\t\tb\t\tb.cn\r\n";
    // "01" reaches site 1, so only the map line for site 1 goes, and the line for site 2 stays
    // unchanged.
    EXPECT_EQ(remove({{"ifid", "01"}}), "1");
    EXPECT_FALSE(node_exists(site("1")));
    EXPECT_EQ(map_bytes(), "2\t\tb\t\tb.cn\r\n");
}

TEST_F(Removal, DeletesiteTakesEverythingAndTheFilesOnRequest) {
    // Both delete modes run in one test; TearDown and SetUp at the end of each round rebuild the
    // machine, so the second create again gets site number 1.
    for (const char* delfilenum : {"0", "1"}) {
        SCOPED_TRACE(delfilenum);
        ASSERT_EQ(create({{"iissapp", "1"}}), "1");
        std::ofstream(component / "isapi" / "SubDomain.ini", std::ios::binary)
            << "1\t\ta\t\ta.cn\r\n2\t\tb\t\tb.cn\r\n";
        // iissapp "1" is passed to both calls so that the site gets a pool named after its user,
        // which the delete must remove.
        EXPECT_EQ(remove({{"iissapp", "1"}, {"delfilenum", delfilenum}}), "1");
        EXPECT_FALSE(node_exists(site("1")));
        EXPECT_FALSE(node_exists("IIS://127.0.0.1/MSFTPSVC/1/ROOT/bob"));
        EXPECT_FALSE(node_exists("IIS://127.0.0.1/W3SVC/AppPools/bob"));
        EXPECT_FALSE(account("bob"));
        EXPECT_TRUE(volume_quotas().empty());
        EXPECT_EQ(map_bytes(), "2\t\tb\t\tb.cn\r\n");
        // Only the web, log and data folders depend on delfilenum: they survive for "0" and are
        // gone for "1".
        const bool kept = std::string(delfilenum) == "0";
        for (const char* f : {"C:\\www\\bob\\web", "C:\\www\\bob\\logfiles\\W3SVC1", "C:\\www\\bob\\datafiles"})
            EXPECT_EQ(folder(f), kept) << f;
        EXPECT_TRUE(folder("C:\\www"));
        TearDown();
        SetUp();
    }
}

TEST_F(Removal, SharedPoolStaysAndDirectoryQuotaGoes) {
    // The pool is made before the site, so the site only joins it and deleting the site must leave
    // it.
    metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/AppPools").create("IIsApplicationPool", "shared").set_info();
    ASSERT_EQ(create({{"iissapp", "shared"}, {"quota", "2"}}), "1");
    // quota "2" makes exactly one directory quota, which the delete must take away.
    ASSERT_EQ(platform::quota::list_directory_quotas(*machine).size(), 1u);
    EXPECT_EQ(remove({{"iissapp", "shared"}, {"quota", "2"}, {"delfilenum", "1"}}), "1");
    EXPECT_TRUE(node_exists("IIS://127.0.0.1/W3SVC/AppPools/shared"));
    EXPECT_TRUE(platform::quota::list_directory_quotas(*machine).empty());
}

TEST_F(Removal, FtpStoreAccountGoes) {
    ASSERT_EQ(create({{"servuftpnum", "1"}, {"servupath", "C:\\servu"}}), "1");
    // createsite with servuftpnum "1" writes a user section for bob into the store file, which the
    // delete then removes.
    ASSERT_NE(servu().find("[USER=bob|1]"), std::string::npos);
    EXPECT_EQ(remove({{"servuftpnum", "1"}, {"servupath", "C:\\servu"}}), "1");
    EXPECT_EQ(servu().find("bob"), std::string::npos);
}

// Only a home folder found as root minus "\web", two levels or more below its
// drive's root, is ever removed.
TEST_F(Removal, HomeFolderIsRemovedOnlyWhereItIsSurelyTheSites) {
    // With path "C:" the home folder is C:\bob, only one level below the drive root, so even
    // delfilenum "1" keeps it.
    ASSERT_EQ(create({{"path", "C:"}}), "1");
    EXPECT_EQ(remove({{"delfilenum", "1"}}), "1");
    EXPECT_TRUE(folder("C:\\bob\\web"));

    // Site 2 is built by hand with a root that does not end in "\web", so no home folder can be
    // derived from it and its folder stays.
    std::filesystem::create_directories(win("C:\\www\\carol\\site"));
    auto node = metabase::bind(*machine, "IIS://127.0.0.1/W3SVC").create("IIsWebServer", "2");
    node.put("AnonymousUserName", "carol");
    node.set_info();
    auto root = node.create("IIsWebVirtualDir", "ROOT");
    root.put("Path", "C:\\www\\carol\\site");
    root.set_info();
    EXPECT_EQ(remove({{"ifid", "2"}, {"delfilenum", "1"}}), "1");
    EXPECT_FALSE(node_exists(site("2")));
    EXPECT_TRUE(folder("C:\\www\\carol\\site"));

    // The setup tool's layout: the controlled site's root is the component folder's "web".
    component = win("C:\\vestra\\agent");
    std::filesystem::create_directories(component / "web");
    std::ofstream(component / "pi_config.ini") << "&digest&All_IP";
    // The host is rebuilt after `component` changes so that it works from the new folder; site 3's
    // root is that folder's web, which must survive together with pi_config.ini.
    host = make_host();
    add_site("3", "C:\\vestra\\agent\\web");
    EXPECT_EQ(remove({{"ifid", "3"}, {"delfilenum", "1"}}), "1");
    EXPECT_FALSE(node_exists(site("3")));
    EXPECT_TRUE(std::filesystem::exists(component / "pi_config.ini"));
    EXPECT_TRUE(folder("C:\\vestra\\agent\\web"));
}

TEST_F(Removal, OtherAccountsAreNeverDeletedOrGivenANewPassword) {
    // carol exists before createsite uses her name, so the site's password change and delete must
    // leave her password and her account alone.
    ASSERT_EQ(text_of(call("adduser", {"carol", "0wn-pass", "Users", "", ""})), "1");
    ASSERT_EQ(create({{"ftpuser", "carol"}}), "1");
    EXPECT_EQ(password(), "1");
    EXPECT_TRUE(logs_on("carol", "0wn-pass"));
    EXPECT_EQ(remove(), "1");
    EXPECT_TRUE(account("carol"));
    // A site whose anonymous user is a built-in account, made outside createsite.
    add_site("2", "C:\\www\\guest\\web");
    auto node = metabase::bind(*machine, site("2"));
    node.put("AnonymousUserName", "Guest");
    node.set_info();
    // Guest has a password of its own before this call; both calls succeed for site 2, yet Guest's
    // password and account stay as they were.
    EXPECT_EQ(password({{"ifid", "2"}}), "1");
    EXPECT_FALSE(logs_on("Guest", "N3w-pass"));
    EXPECT_EQ(remove({{"ifid", "2"}}), "1");
    EXPECT_TRUE(account("Guest"));
}

TEST_F(Removal, PasswordEverywherePerServerKind) {
    ASSERT_EQ(create({{"iissapp", "4"}}), "1");
    const std::string pool = "IIS://127.0.0.1/W3SVC/AppPools/bob";
    EXPECT_EQ(password({{"iissapp", "4"}}), "1");
    EXPECT_EQ(prop(site("1"), "AnonymousUserPass").text(), "N3w-pass");
    EXPECT_TRUE(logs_on("bob", "N3w-pass"));
    EXPECT_EQ(prop(pool, "WAMUserPass").text(), "N3w-pass");

    // The store refuses: anonymous user and Windows account changed, pool not.
    EXPECT_EQ(password({{"password", "Th1rd"}, {"iissapp", "4"}, {"servuftpnum", "1"}, {"servupath", "C:\\nowhere"}}),
              "-800100");
    EXPECT_EQ(prop(site("1"), "AnonymousUserPass").text(), "Th1rd");
    EXPECT_TRUE(logs_on("bob", "Th1rd"));
    EXPECT_EQ(prop(pool, "WAMUserPass").text(), "N3w-pass");

    // A pool with a built-in identity is left alone.
    EXPECT_EQ(password({{"password", "F0urth"}, {"iissapp", "1"}}), "1");
    EXPECT_EQ(prop(pool, "WAMUserPass").text(), "N3w-pass");
}

TEST_F(Removal, PasswordOfAStoreAccount) {
    ASSERT_EQ(create({{"servuftpnum", "1"}, {"servupath", "C:\\servu"}}), "1");
    const std::string before = servu();
    EXPECT_EQ(password({{"servuftpnum", "1"}, {"servupath", "C:\\servu"}}), "1");
    // Only a change in the store file is checked, not its new content.
    EXPECT_NE(servu(), before);
}

// A call that found alice at site 1 and then waited for alice's turn, while the
// holder deleted site 1 and carol's new site took the number, touches nothing
// of carol's. The holder is another thread; it goes on once the call is seen
// waiting for the turn.
TEST_F(Removal, ACallForASiteNumberThatChangedHandsWhileItWaitedTouchesNothing) {
    const struct {
        const char* member;
        Named args;
        const char* result;
    } cases[] = {
        {"deletesite", {{"ifid", "1"}, {"ftpid", "1"}, {"servuftpnum", "0"}, {"delfilenum", "1"}, {"quota", "1"}},
         "-600100"},
        {"edituserpass", {{"ifid", "1"}, {"password", "N3w-pass"}, {"servuftpnum", "0"}, {"iissapp", "4"}},
         "-800101"},
        {"setspace", {{"ifid", "1"}, {"spacenum", "99"}, {"servuftpnum", "0"}, {"quota", "1"}}, "-801100"},
        {"stopsiteuser", {{"ifid", "1"}, {"ftpuser", ""}, {"Snum", "1"}}, "-156555"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        ASSERT_EQ(create({{"ftpuser", "alice"}}), "1");
        std::promise<void> held;
        std::string deleted, created;
        // The holder uses its own Machine and HostObject on the same root and keeps alice's turn
        // until the lambda ends.
        std::thread holder([&] {
            auto own = platform::machine::Machine::open(machine->root());
            host::HostObject other(frame::Build::master, component, own);
            const accounts::windows::AccountWorkLock turn(*own, "alice");
            held.set_value();
            // The wait succeeds once the lock file is open twice, taken here to mean the main call
            // is waiting; on a timeout the holder returns and leaves `deleted` and `created`
            // empty, which fails the asserts.
            if (!await_descriptors(held_lock_file(own->root()), 2)) return;
            auto remove = arguments("deletesite", {{"ifid", "1"}, {"ftpid", "1"}, {"servuftpnum", "0"},
                                                   {"delfilenum", "1"}, {"quota", "1"}});
            deleted = text_of(other.invoke("deletesite", remove));
            Named carol = site_defaults();
            carol["ftpuser"] = "carol";
            // iissapp "4" gives carol her own pool, which the main call's edituserpass must not
            // touch, and carol's site takes the freed number 1.
            carol["iissapp"] = "4";
            auto make = arguments("createsite", carol);
            created = text_of(other.invoke("createsite", make));
        });
        held.get_future().wait();
        // This call blocks until the holder's turn is released, then has to find site 1 no longer
        // alice's and return the given code.
        EXPECT_EQ(text_of(run(c.member, c.args)), c.result);
        // join comes before `deleted` and `created` are read, so their writes by the holder are
        // finished.
        holder.join();
        ASSERT_EQ(deleted, "1");
        ASSERT_EQ(created, "1");
        EXPECT_EQ(prop(site("1"), "AnonymousUserName").text(), "carol");
        EXPECT_EQ(prop(site("1"), "AnonymousUserPass").text(), "Pa55-word");
        EXPECT_EQ(prop("IIS://127.0.0.1/W3SVC/AppPools/carol", "WAMUserPass").text(), "Pa55-word");
        EXPECT_TRUE(logs_on("carol", "Pa55-word"));
        EXPECT_EQ(account("carol")->user_flags, 65536);
        EXPECT_TRUE(folder("C:\\www\\carol\\web"));
        EXPECT_TRUE(node_exists("IIS://127.0.0.1/MSFTPSVC/1/ROOT/carol"));
        const auto quotas = volume_quotas();
        ASSERT_EQ(quotas.size(), 1u);
        EXPECT_EQ(quotas[0].account, "carol");
        // spacenum "50" gives 50 * 1024 * 1024 = 52428800 bytes, so carol's quota must still be
        // the one createsite set.
        EXPECT_EQ(quotas[0].limit, 50 * 1024 * 1024);
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace vestra::testing
