// The views of what the operations change: quotas, accounts, the hosts file and
// the COM+ catalog by application name.
#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <thread>

#include "platform/fs/files.h"
#include "platform/inet/hosts_file.h"
#include "platform/quota/directory_quotas.h"
#include "platform/quota/volume_quota.h"
#include "platform/winnt/account_store.h"
#include "support/child.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {

// Each test prepares state through the platform libraries, runs vestra-machine as a child process,
// and checks the text it prints.
class ViewCommands : public TempMachine {
protected:
    Finished tool(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {VESTRA_BIN_DIR "/vestra-machine"};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_tool(argv, {"VESTRA_MACHINE=" + machine->root().string()});
    }
    // A failing status is recorded through EXPECT, not ASSERT, so the output is still returned and
    // the checks that follow still run.
    std::string shown(const std::vector<std::string>& args) {
        const Finished f = tool(args);
        EXPECT_EQ(f.status, 0) << args[0] << ": " << f.err;
        return f.out;
    }
    // Reads the hosts file through the machine's own file layer, which sees the same file the
    // child process edits.
    std::string hosts_text() {
        return platform::fs::read_file(*machine, platform::inet::hosts_file_path(*machine));
    }
};

TEST_F(ViewCommands, QuotaShowsVolumeEntriesAndDirectoryQuotasWithTheirUse) {
    platform::quota::set_volume_quota_state(*machine, 'c', 2);
    platform::quota::DiskQuotaControl control(*machine);
    control.initialize("C:\\", true);
    auto entry = control.add_user("Administrator");
    entry.set_quota_limit(1048576);
    std::filesystem::create_directories(win("C:\\www\\a"));
    platform::fs::replace_file(*machine, "C:\\www\\a\\x.txt", std::string(1000, 'x'));
    // The directory holds the 1000-byte file written above, which the view must report as its use.
    ASSERT_TRUE(platform::quota::add_directory_quota(*machine, {"drives/c/www/a", "C:\\www\\a", 5000}));
    // This directory was never created, so the view must show its use as "missing" instead of
    // failing.
    ASSERT_TRUE(platform::quota::add_directory_quota(*machine, {"drives/c/www/gone", "C:\\www\\gone", 7}));

    const std::string out = shown({"quota"});
    // Only the fixed prefix of the account's SID is matched.
    EXPECT_NE(out.find("volume C:  enforced\n  Administrator\tlimit 1048576\twarning none\tS-1-5-"), std::string::npos)
        << out;
    EXPECT_NE(out.find("directory quotas\n  C:\\www\\a\tlimit 5000\tused 1000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  C:\\www\\gone\tlimit 7\tused missing\n"), std::string::npos) << out;
}

TEST_F(ViewCommands, UsersListsEveryAccountWithItsFlags) {
    // The account is created with flags 66051, which the listing must print with ",disabled" after
    // the number.
    const int64_t id = platform::winnt::insert_user(*machine, "site1", "Site One", "", 66051);
    ASSERT_GT(id, 0);
    const std::string out = shown({"users"});
    const auto site = platform::winnt::find_account(*machine, "site1");
    EXPECT_NE(out.find("user\tsite1\t66051,disabled\t" + site->sid + "\tSite One\n"), std::string::npos) << out;
    // Groups print "-" in the flags column.
    EXPECT_NE(out.find("group\tAdministrators\t-\tS-1-5-32-544\n"), std::string::npos) << out;
    EXPECT_NE(out.find("user\tAdministrator\t"), std::string::npos) << out;
}

TEST_F(ViewCommands, HostsAddsShowsAndRemovesLines) {
    ASSERT_EQ(tool({"hosts", "add", "10.0.0.7", "Panel.Example.cn"}).status, 0);
    ASSERT_EQ(tool({"hosts", "add", "10.0.0.8", "mail.example.cn"}).status, 0);
    // Lines are written with CRLF endings, and the name keeps the case it was added with.
    EXPECT_NE(shown({"hosts"}).find("10.0.0.7 Panel.Example.cn\r\n10.0.0.8 mail.example.cn\r\n"), std::string::npos);
    // Lookup ignores case: the lower-case name finds the entry added as "Panel.Example.cn".
    EXPECT_EQ(platform::inet::hosts_file_address(*machine, "panel.example.cn"), "10.0.0.7");

    // Removal also ignores case, and the localhost line and the other entry are kept.
    ASSERT_EQ(tool({"hosts", "remove", "PANEL.example.cn"}).status, 0);
    EXPECT_EQ(hosts_text().find("Panel"), std::string::npos) << hosts_text();
    EXPECT_NE(hosts_text().find("127.0.0.1       localhost\r\n"), std::string::npos);
    EXPECT_NE(hosts_text().find("10.0.0.8 mail.example.cn\r\n"), std::string::npos);

    // After every refused call below, the file must match this snapshot byte for byte.
    const std::string before = hosts_text();
    const struct {
        std::vector<std::string> args;
        int status;
    } refused[] = {
        {{"hosts", "remove", "panel.example.cn"}, 1},          // no longer named
        {{"hosts", "add", "10.0.0.300", "x.cn"}, 2},           // no address
        {{"hosts", "add", "10.0.0.9", "x.cn evil.cn"}, 2},     // two names in one
        {{"hosts", "add", "10.0.0.9", "x.cn\r\n1.2.3.4"}, 2},  // a line of its own
        {{"hosts", "add", "10.0.0.9", "#x"}, 2},
        {{"hosts", "add", "10.0.0.9"}, 2},
    };
    // A missing name gives status 1, and arguments that are not valid give status 2.
    for (const auto& c : refused) EXPECT_EQ(tool(c.args).status, c.status) << c.args.back();
    EXPECT_EQ(hosts_text(), before);
}

// Changes from many processes at once take turns: none is lost.
TEST_F(ViewCommands, HostsChangesAtOnceAreAllKept) {
    constexpr int kProcesses = 20;
    // Starts kProcesses threads that each launch one child, then checks that every child exits
    // with status 0.
    const auto at_once = [&](const std::function<std::vector<std::string>(int)>& args_of) {
        std::latch go(kProcesses);
        std::vector<Finished> finished(kProcesses);
        std::vector<std::thread> starters;
        for (int i = 0; i < kProcesses; ++i)
            starters.emplace_back([&, i] {
                // The latch lets all threads start their children at about the same moment, so
                // that the edits overlap.
                go.arrive_and_wait();
                // Each thread writes only its own slot, so filling the vector needs no lock.
                finished[static_cast<size_t>(i)] = tool(args_of(i));
            });
        // The threads are joined before the results are read, so every slot is filled.
        for (auto& starter : starters) starter.join();
        for (const Finished& f : finished) EXPECT_EQ(f.status, 0) << f.err;
    };
    const auto name = [](int i) { return "h" + std::to_string(i) + ".example.cn"; };
    at_once([&](int i) { return std::vector<std::string>{"hosts", "add", "10.0.1." + std::to_string(i), name(i)}; });
    for (int i = 0; i < kProcesses; ++i)
        EXPECT_EQ(platform::inet::hosts_file_address(*machine, name(i)), "10.0.1." + std::to_string(i)) << name(i);

    at_once([&](int i) { return std::vector<std::string>{"hosts", "remove", name(i)}; });
    // No added name may survive the concurrent removals.
    EXPECT_EQ(hosts_text().find(".example.cn"), std::string::npos) << hosts_text();
}

TEST_F(ViewCommands, ComplusTakesTheApplicationByNameOrKey) {
    ASSERT_EQ(tool({"complus", "app", "{A1}", "Vestra Host"}).status, 0);
    // The application is named in lower case, so names are matched without regard to case.
    ASSERT_EQ(tool({"complus", "component", "vestra host", "{C1}", "vestra_c.host"}).status, 0);
    // Here the application is named by its key instead of its name.
    ASSERT_EQ(tool({"complus", "role", "{A1}", "VestraUsers"}).status, 0);
    // The listing nests each component and role under its application, with fixed-width labels.
    EXPECT_EQ(shown({"complus"}),
              "application  {A1}  Vestra Host\n"
              "  component  {C1}  vestra_c.host\n"
              "  role       VestraUsers\n");
    // A second application with the same name makes lookup by that name ambiguous.
    ASSERT_EQ(tool({"complus", "app", "{A2}", "Vestra Host"}).status, 0);
    const Finished twice = tool({"complus", "role", "Vestra Host", "X"});
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.err.find("more than one"), std::string::npos) << twice.err;
    // A name that matches no application is refused with status 1.
    EXPECT_EQ(tool({"complus", "role", "nobody", "X"}).status, 1);
}

}  // namespace
}  // namespace vestra::testing
