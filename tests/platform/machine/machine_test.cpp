/*
 * Checks the simulated machine kept under a root directory, using the TempMachine fixture's
 * `machine`. Drives are folders under root/drives, each with a two-number geometry. Count settings
 * are read by one rule that falls back to a per-key default. Clock, boot time and free memory come
 * from settings when set and from the real system otherwise. Moments are parsed and printed in
 * local time. Fault rules make system calls such as get_computer_name throw. Because settings and
 * rules are kept in memory between calls, the last test checks that changes made by another
 * process or another handle are seen on the very next call.
 */
#include "platform/machine/machine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "platform/machine/clock.h"
#include "platform/machine/fault_rules.h"
#include "platform/machine/settings.h"
#include "platform/machine/system_calls.h"
#include "support/child.h"
#include "support/temp_machine.h"

namespace vestra::platform::machine {
namespace {

using MachineTest = testing::TempMachine;

TEST_F(MachineTest, DrivesAreFoldersWithAGeometry) {
    // A fresh machine has drive c alone, with geometry {512, 8}.
    EXPECT_EQ(machine->drives(), std::vector<char>{'c'});
    // Drive letters are matched either case: 'C' here, 'c' in the list.
    EXPECT_EQ(machine->drive_geometry('C'), (DriveGeometry{512, 8}));
    EXPECT_FALSE(machine->drive_geometry('d'));
    machine->add_drive('D');
    machine->set_drive_geometry('d', {4096, 2});
    EXPECT_EQ(machine->drives(), (std::vector<char>{'c', 'd'}));
    EXPECT_TRUE(std::filesystem::is_directory(machine->root() / "drives" / "d"));
    // The cluster size is the product of the geometry numbers: 4096 × 2 = 8192.
    EXPECT_EQ(get_disk_free_space(*machine, "d:\\").cluster_size(), 8192u);
    EXPECT_THROW(machine->set_drive_geometry('d', {0, 8}), base::Error);
    // The cluster size must stay a positive 32-bit number.
    EXPECT_THROW(machine->set_drive_geometry('d', {4294967295u, 8}), base::Error);
    // 65536 × 32768 = 2147483648, one past the largest signed 32-bit value, so it is refused like
    // 4294967295 × 8.
    EXPECT_THROW(machine->set_drive_geometry('d', {65536, 32768}), base::Error);
    // Each refused set leaves the last accepted geometry in place.
    EXPECT_EQ(machine->drive_geometry('d'), (DriveGeometry{4096, 2}));
    // Refused: a path without its backslash, a path below the root, an unknown drive Q, an empty
    // path and a UNC share.
    for (const char* bad : {"D:", "D:\\x", "Q:\\", "", "\\\\s\\"})
        EXPECT_THROW(get_disk_free_space(*machine, bad), base::Error) << bad;
}

TEST_F(MachineTest, CountSettingsReadByOneRule) {
    struct Case {
        const char* key;
        const char* value;
        int64_t read;
    };
    // Cases run in order on one machine, so a later case for a key replaces its earlier value.
    // Unset, out-of-range or non-whole values read as the key's default, e.g. lock_wait_seconds
    // takes 0 to 86400 with default 60 while archiver_wait_seconds takes 1 to 86400 with default
    // 1800. Surrounding spaces and a leading plus are accepted.
    for (const Case& c : {Case{"lock_wait_seconds", nullptr, 60}, Case{"lock_wait_seconds", "0", 0},
                          Case{"lock_wait_seconds", "-1", 60}, Case{"lock_wait_seconds", "86400", 86400},
                          Case{"lock_wait_seconds", "86401", 60}, Case{"archiver_wait_seconds", "-1", 1800},
                          Case{"archiver_wait_seconds", "0", 1800}, Case{"archiver_wait_seconds", " 7 ", 7},
                          Case{"archiver_wait_seconds", "+7", 7}, Case{"fetch_wait_seconds", "1.5", 300},
                          Case{"fetch_wait_seconds", "9e9", 300}, Case{"page_max_workers", "4097", 64},
                          Case{"forward_wait_seconds", nullptr, 3600}, Case{"page_head_seconds", "abc", 30},
                          Case{"page_connections_per_address", nullptr, 512},
                          Case{"page_connections_per_address", "0", 512},
                          Case{"database_statement_seconds", "99999999999999999999", 30}}) {
        if (c.value) machine->set_setting(c.key, c.value);
        EXPECT_EQ(machine->count_setting(c.key), c.read) << c.key << " = " << (c.value ? c.value : "(none)");
    }
    // refused_setting_value gives nullopt for an accepted value and for a key that is not a count;
    // otherwise it gives the message.
    EXPECT_EQ(refused_setting_value("lock_wait_seconds", "0"), std::nullopt);
    EXPECT_EQ(refused_setting_value("computer_name", "-1"), std::nullopt);
    EXPECT_EQ(refused_setting_value("archiver_wait_seconds", "-1"),
              "archiver_wait_seconds takes a whole number from 1 to 86400, not '-1'");
    // Asking for a key that is not a count is a program error, not a machine error.
    EXPECT_THROW(machine->count_setting("computer_name"), std::logic_error);
}

TEST_F(MachineTest, FiguresFollowTheirSettingsElseLinux) {
    const auto real_now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // With no settings, now follows the system clock within 5 seconds.
    EXPECT_LE(std::abs(machine->now() - real_now), 5);
    EXPECT_LT(machine->boot_time(), machine->now());
    EXPECT_GT(machine->free_memory_mb(), 0);

    machine->set_setting("clock", "1714532340");
    machine->set_setting("boot_time", "1714500000");
    machine->set_setting("free_memory_mb", "77");
    EXPECT_EQ(machine->now(), 1714532340);
    EXPECT_EQ(machine->boot_time(), 1714500000);
    EXPECT_EQ(machine->free_memory_mb(), 77);

    // An empty clock setting falls back to real time, but an unreadable boot_time throws instead
    // of falling back.
    machine->set_setting("clock", "");
    EXPECT_LE(std::abs(machine->now() - real_now), 5);
    machine->set_setting("boot_time", "soon");
    EXPECT_THROW(machine->boot_time(), base::Error);
}

TEST(Clock, MomentsInLocalTime) {
    // POSIX TZ "CST-8" is eight hours east of UTC, so local 1970-01-01 08:00:01 is second 1 and
    // the offset is 480 minutes; "@" takes raw seconds.
    setenv("TZ", "CST-8", 1);
    tzset();
    EXPECT_EQ(parse_moment("1970-01-01 08:00:01"), 1);
    EXPECT_EQ(parse_moment("@1714532340"), 1714532340);
    EXPECT_EQ(moment_text(1714532340), "2024-05-01 10:59:00");
    EXPECT_EQ(local_time(1714532340), (base::DateTime{2024, 5, 1, 10, 59, 0}));
    EXPECT_EQ(utc_offset_minutes(0), 480);
    // Refused: empty text, a date with no time, 30 February, trailing characters, "@" alone and
    // "@" followed by a non-digit.
    for (const char* bad : {"", "2024-05-01", "2024-02-30 00:00:00", "2024-05-01 10:59:00x", "@", "@12a"})
        EXPECT_FALSE(parse_moment(bad)) << bad;
}

TEST_F(MachineTest, ComputerNameCallCanBeMadeToFail) {
    machine->set_setting("computer_name", "WEBHOST01");
    EXPECT_EQ(get_computer_name(*machine), "WEBHOST01");
    // A rule naming GetComputerName makes the same call throw, although the setting is unchanged.
    add_fault_rule(machine->store(), {0, "system", "GetComputerName", "*", 5, "denied"});
    EXPECT_THROW(get_computer_name(*machine), base::Error);
}

// Settings and fault rules are kept in memory between calls: a change made by
// another process must be seen on the very next call, and so must one made here.
TEST_F(MachineTest, SettingsAndFaultRulesFollowChangesOfOtherProcesses) {
    // Runs the vestra-machine tool with VESTRA_MACHINE pointing at this root and expects exit
    // status 0; args[1] names the step in a failure.
    auto other_process = [&](std::vector<std::string> args) {
        args.insert(args.begin(), VESTRA_BIN_DIR "/vestra-machine");
        EXPECT_EQ(testing::run_tool(args, {"VESTRA_MACHINE=" + machine->root().string()}).status, 0) << args[1];
    };
    machine->set_setting("computer_name", "FIRST");
    EXPECT_EQ(get_computer_name(*machine), "FIRST");

    other_process({"set", "computer_name", "SECOND"});
    // The value cached from the earlier call must give way to the other process's change.
    EXPECT_EQ(machine->computer_name(), "SECOND");
    other_process({"fault", "add", "system", "GetComputerName", "*", "5", "denied"});
    EXPECT_THROW(get_computer_name(*machine), base::Error);
    other_process({"fault", "clear"});
    EXPECT_EQ(get_computer_name(*machine), "SECOND");

    // A second handle of this process is another connection to the same store.
    auto again = Machine::open(machine->root());
    EXPECT_EQ(again->computer_name(), "SECOND");
    machine->set_setting("computer_name", "THIRD");
    EXPECT_EQ(again->computer_name(), "THIRD");
    // A "*" rule added through the other handle applies to every system call made through the
    // first.
    add_fault_rule(again->store(), {0, "system", "*", "*", 7, "refused"});
    EXPECT_THROW(get_computer_name(*machine), base::Error);
    clear_fault_rules(again->store());
    EXPECT_EQ(get_computer_name(*machine), "THIRD");
}

}  // namespace
}  // namespace vestra::platform::machine
