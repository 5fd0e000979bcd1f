// Separate processes working on one store at once lose nothing.
#include <set>

#include "host/host_object.h"
#include "store_fixture.h"

namespace vestra::accounts::ftp_stores::testing {
namespace {

using base::Variant;

class Concurrency : public StoreTest {
protected:
    static bool answers_one(host::HostObject& host, std::string_view member, std::vector<Variant> args) {
        const auto result = host.invoke(member, args);
        return result.ok() && result.value == Variant(int16_t{1});
    }
};

TEST_F(Concurrency, TwoProcessesAddingToOneIniStoreKeepEveryAccount) {
    write("D:\\Serv-U\\ServUdaemon.ini", crlf_lines({"[GLOBAL]", "[Domain1]"}));
    constexpr int per_child = 40;
    ASSERT_TRUE(run_children(2, [&](host::HostObject& host, int child) {
        for (int i = 0; i < per_child; ++i) {
            const std::string name = "p" + std::to_string(child) + "-" + std::to_string(i);
            if (!answers_one(host, "ksservu", {Variant(name), "pw", "1", "D:\\www", "D:\\Serv-U"})) return false;
        }
        return true;
    }));

    const std::string store = read("D:\\Serv-U\\ServUdaemon.ini");
    std::vector<std::string> listed;
    std::set<std::string> sections, expected_sections;
    for (const std::string& line : lines_of(store)) {
        if (line.starts_with("User")) listed.push_back(line);
        if (line.starts_with("[USER=")) sections.insert(line);
    }
    std::set<std::string> names;
    for (int child = 0; child < 2; ++child) {
        for (int i = 0; i < per_child; ++i) {
            names.insert("p" + std::to_string(child) + "-" + std::to_string(i));
            expected_sections.insert("[USER=p" + std::to_string(child) + "-" + std::to_string(i) + "|1]");
        }
    }
    // Numbered 1, 2, 3 ... in file order, every name once.
    ASSERT_EQ(listed.size(), names.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        const std::string prefix = "User" + std::to_string(i + 1) + "=";
        ASSERT_TRUE(listed[i].starts_with(prefix) && listed[i].ends_with("|1|0")) << listed[i];
        names.erase(listed[i].substr(prefix.size(), listed[i].size() - prefix.size() - 4));
    }
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(sections, expected_sections);
}

// Without the lock an edit that read the record before the delete writes it
// back after it. One race hits that about half the time, so it runs a few times.
TEST_F(Concurrency, AnEditRacingADeleteNeverBringsTheRecordBack) {
    std::filesystem::create_directories(win("D:\\Serv-U\\Users"));
    for (int round = 0; round < 6; ++round) {
        ASSERT_EQ(result_of(call("kstwoservu", {"dave", "pw", "1", "D:\\www", "D:\\Serv-U", "7", "example.com"})), "1");
        ASSERT_TRUE(run_children(2, [&](host::HostObject& host, int child) {
            if (child == 0) {
                // Edits until the record is gone.
                for (int i = 0; i < 200; ++i) {
                    std::vector<Variant> args = {"dave", "pw", "D:\\Serv-U", "example.com"};
                    const auto result = host.invoke("edittwoservpass", args);
                    if (!result.ok()) return false;
                    if (result.value == Variant(int16_t{0})) return true;
                }
                return true;
            }
            for (int i = 0; i < 10; ++i)  // so that the first process is well into its edits
                if (!answers_one(host, "edittwoservspnum", {"dave", "2", "D:\\Serv-U", "example.com"})) return false;
            return answers_one(host, "deltwoservu", {"dave", "D:\\Serv-U", "example.com"});
        }));
        ASSERT_FALSE(exists("D:\\Serv-U\\Users\\example.com\\dave.Archive")) << "round " << round;
    }
}

// One account created in two letter cases at the same moment, its domain folder
// too: exactly one call wins and one file is left. Without one step under a lock
// both usually win within a few rounds.
TEST_F(Concurrency, TwoCasesOfOneNameNeverMakeTwoAccounts) {
    const std::filesystem::path users = win("D:\\Serv-U") / "Users";
    for (int round = 0; round < 12; ++round) {
        std::filesystem::remove_all(users);
        std::filesystem::create_directories(users);
        ASSERT_TRUE(run_children(2, [&](host::HostObject& host, int child) {
            const char* name = child == 0 ? "Carol" : "carol";
            const char* domain = child == 0 ? "Example.com" : "example.COM";
            std::vector<Variant> args{name, "pw", "1", "D:\\www", "D:\\Serv-U", "7", domain};
            const auto result = host.invoke("kstwoservu", args);
            return result.ok();
        }));
        size_t folders = 0, accounts = 0;
        for (const auto& folder : std::filesystem::directory_iterator(users)) {
            ++folders;
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                accounts += entry.path().extension() == ".Archive";
        }
        ASSERT_EQ(folders, 1u) << "round " << round;
        ASSERT_EQ(accounts, 1u) << "round " << round;
    }
}

// A writer killed part way leaves its temporary file; the next writer of that
// folder removes it, and never one of a writer still alive.
TEST_F(Concurrency, TemporaryFilesOfDeadWritersAreRemoved) {
    write("D:\\Serv-U\\ServUdaemon.ini", crlf_lines({"[GLOBAL]", "[Domain1]"}));
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    const std::string dead_file = ".~vestra-" + std::to_string(dead) + "-00000000000000aa.tmp";
    const std::string live_file = ".~vestra-" + std::to_string(::getppid()) + "-00000000000000bb.tmp";
    for (const std::string& name : {dead_file, live_file, std::string(".~vestra-x-1.tmp")})
        write("D:\\Serv-U\\" + name, std::string(1000, 'x'));
    ASSERT_EQ(result_of(call("ksservu", {"erin", "pw", "1", "D:\\www", "D:\\Serv-U"})), "1");
    EXPECT_FALSE(exists("D:\\Serv-U\\" + dead_file));
    EXPECT_TRUE(exists("D:\\Serv-U\\" + live_file));
    EXPECT_TRUE(exists("D:\\Serv-U\\.~vestra-x-1.tmp"));
}

}  // namespace
}  // namespace vestra::accounts::ftp_stores::testing
