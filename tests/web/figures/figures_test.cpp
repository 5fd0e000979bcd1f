/*
 * Tests the figures component against a temporary machine whose settings supply the computer name,
 * free memory, boot time and clock. The fixture fixes the process time zone before the machine
 * starts, so every local moment it stores parses the same on any host. Fault rules make chosen WMI
 * or system calls fail. The cases then cover the component's paths: WMI date parsing, uptime in
 * hours, the system caption, cluster sizes, and the hostval line, built locally or fetched over
 * HTTP from another server.
 */
#include "web/figures/figures.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include "platform/inet/exclusive_port.h"

#include <cstdlib>
#include <chrono>
#include <mutex>
#include <thread>

#include "base/codepage.h"
#include "base/date.h"
#include "platform/machine/clock.h"
#include "platform/machine/fault_rules.h"
#include "web/figures/wmi_date.h"
#include "support/temp_machine.h"

namespace vestra::web::figures {
namespace {

using base::Variant;
using testing::text_of;

// The caption winsystemver is expected to report and hostval to embed on this machine.
constexpr const char* kCaption = "Microsoft(R) Windows(R) Server 2003, Enterprise Edition";

class Figures : public testing::TempMachine {
protected:
    void SetUp() override {
        // "CST-8" is a POSIX zone string for UTC+8, and tzset makes it take effect. Both run
        // before TempMachine::SetUp, so the moments parsed by at() below are read in that zone.
        setenv("TZ", "CST-8", 1);
        tzset();
        TempMachine::SetUp();
        machine->set_setting("computer_name", "WEBHOST01");
        machine->set_setting("free_memory_mb", "1234");
        // Boot at 07:59 and clock at 11:01 cross the 08, 09, 10 and 11 o'clock boundaries, which
        // gives the 4 hours the other tests expect.
        at("boot_time", "2024-05-01 07:59:00");
        at("clock", "2024-05-01 11:01:00");
    }

    void at(const char* key, const char* local) {
        // The local text is turned into a moment and stored as its decimal number. Dereferencing
        // the optional means the text must parse.
        machine->set_setting(key, std::to_string(*platform::machine::parse_moment(local)));
    }

    void fail(const char* layer, const char* operation, const char* target = "*") {
        // Target "*" lets the rule hit the operation on any target. Every rule made here fails
        // with the same code and the text "denied".
        platform::machine::add_fault_rule(machine->store(),
                                          {0, layer, operation, target, static_cast<int32_t>(0x80041003), "denied"});
    }

    // Builds the hostval line a local call should give. The defaults match the figures SetUp
    // stores, and kind is the only part that differs between the two builds.
    std::string local_line(const char* kind, const char* hours = "4", const char* caption = kCaption,
                           const char* memory = "1234") {
        return std::string("操作系统:") + caption + "&nbsp;&nbsp;&nbsp;已运行约:" + hours +
               "小时&nbsp;&nbsp;&nbsp;可用物理内存:" + memory + " MB&nbsp;&nbsp;&nbsp;Vestra" + kind +
               "组件版本:V2.00";
    }
};

// Only the first fourteen characters, year to second, are read. Shorter text, a date the calendar
// lacks, hour 24 and year 0000 all give no date.
TEST(WmiDate, ReadsTheFirstFourteenCharacters) {
    const auto moment = base::make_date({2024, 5, 1, 10, 59, 7});
    const struct {
        const char* text;
        std::optional<base::Date> date;
    } cases[] = {
        {"20240501105907.000000+480", moment},
        {"20240501105907.999999-300", moment},  // fraction and zone change nothing
        {"20240501105907", moment},
        {"20240229000000.000000+000", base::make_date({2024, 2, 29, 0, 0, 0})},
        {"20230229000000.000000+000", std::nullopt},  // no 29 February
        {"20241301000000.000000+000", std::nullopt},
        {"20240501245900.000000+000", std::nullopt},
        {"2024050110590", std::nullopt},
        {"2024-05-01 10:59:07", std::nullopt},
        {"", std::nullopt},
        {"00000101000000.000000+000", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(wmi_date(c.text), c.date) << c.text;
}

TEST_F(Figures, WMIDateStringToDateGivesTheMomentOrEmpty) {
    EXPECT_EQ(call("WMIDateStringToDate", {Variant("20240501105907.000000+480")}).value,
              Variant(*base::make_date({2024, 5, 1, 10, 59, 7})));
    // The text form has no leading zeros in month or day, and the fraction ".5" does not stop the
    // date being read.
    EXPECT_EQ(text_of(call("WMIDateStringToDate", {Variant("20240501105907.5+480")})), "2024/5/1 10:59:07");
    EXPECT_TRUE(call("WMIDateStringToDate", {Variant("not a date")}).value.is_empty());
    // An empty Variant gives an empty result, just as unparsable text does.
    EXPECT_TRUE(call("WMIDateStringToDate", {Variant()}).value.is_empty());
}

// Hours count the hour boundaries between boot and now, not elapsed time. 10:05 to 10:55 gives 0,
// while 10:59 to 11:01 gives 1. 28 February to 1 March 2024 gives 48, because 2024 has a 29
// February.
TEST_F(Figures, HoursUpCountHourBoundaries) {
    const struct {
        const char* boot;
        const char* now;
        int32_t hours;
    } cases[] = {
        {"2024-05-01 10:05:00", "2024-05-01 10:55:00", 0},  // right after a start, same hour
        {"2024-05-01 10:59:00", "2024-05-01 11:01:00", 1},  // one boundary in two minutes
        {"2024-05-01 10:00:00", "2024-05-01 11:59:59", 1},
        {"2024-04-30 23:30:00", "2024-05-01 00:10:00", 1},  // across midnight
        {"2024-02-28 12:00:00", "2024-03-01 12:00:00", 48},
    };
    for (const auto& c : cases) {
        at("boot_time", c.boot);
        at("clock", c.now);
        EXPECT_EQ(call("sysstatime", {}).value, Variant(c.hours)) << c.boot << " -> " << c.now;
    }
}

TEST_F(Figures, SystemFiguresThroughWmi) {
    EXPECT_EQ(text_of(call("winsystemver", {})), kCaption);
    EXPECT_EQ(call("systemlcnum", {}).value, Variant("1234"));
    EXPECT_EQ(call("sysstatime", {}).value, Variant(int32_t{4}));
}

TEST_F(Figures, FiguresAreEmptyWhenWmiFails) {
    // Only the Win32_OperatingSystem query fails here, so the caption and the hours go empty but
    // the free memory is still read.
    fail("wmi", "query", "Win32_OperatingSystem");
    EXPECT_TRUE(call("winsystemver", {}).value.is_empty());
    EXPECT_TRUE(call("sysstatime", {}).value.is_empty());
    EXPECT_EQ(call("systemlcnum", {}).value, Variant("1234"));
    // A line with failed figures keeps their places empty.
    EXPECT_EQ(text_of(call("hostval", {Variant(""), Variant(""), Variant("")})), local_line("主控", "", ""));

    // systemlcnum binds the namespace by the computer name: without it, nothing.
    fail("system", "GetComputerName");
    // With the computer name unavailable, systemlcnum cannot bind its namespace and ComputerName
    // gives the empty text.
    EXPECT_TRUE(call("systemlcnum", {}).value.is_empty());
    EXPECT_EQ(text_of(call("ComputerName", {})), "");
}

TEST_F(Figures, BootTimeThatIsNoDateGivesNoHours) {
    // This boot time lies before the range an automation date can hold, so no hours can be
    // computed.
    machine->set_setting("boot_time", "-99999999999");  // year 1 AD: no automation date
    EXPECT_TRUE(call("sysstatime", {}).value.is_empty());
}

TEST_F(Figures, ComputerNameIsTheMachines) {
    EXPECT_EQ(call("ComputerName", {}).value, Variant("WEBHOST01"));
}

TEST_F(Figures, ClusterSizeOfTheDriveOfAPath) {
    machine->add_drive('d');
    machine->set_drive_geometry('d', {4096, 1});
    machine->add_drive('e');
    // The result is the product of the two geometry numbers. Drive e gives 512 × 128 = 65536,
    // drive d gives 4096 × 1, and drive C, with no geometry set here, gives 4096.
    machine->set_drive_geometry('e', {512, 128});
    const struct {
        const char* path;
        int32_t bytes;
    } cases[] = {
        {"C:\\www\\site", 4096}, {"c:\\", 4096},       {"D:\\data", 4096}, {"e:/x", 65536},
        {"Z:\\missing", 0},      {"C:", 0},            {"", 0},            {"\\\\server\\share", 0},
        {"1:\\", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(call("Drive_change_num", {Variant(c.path)}).value, Variant(c.bytes)) << c.path;
    // The fault targets "C:\" while the call asks for "C:\www", so the size is looked up at the
    // drive root; a failure there gives 0.
    fail("system", "GetDiskFreeSpace", "C:\\");
    EXPECT_EQ(call("Drive_change_num", {Variant("C:\\www")}).value, Variant(int32_t{0}));
}

TEST_F(Figures, LocalLinesOfBothBuildsEndInV200) {
    // In the master build an empty first argument yields the local line, and the "asp" and "80"
    // arguments are then not used.
    EXPECT_EQ(text_of(call("hostval", {Variant(""), Variant("asp"), Variant("80")})), local_line("主控"));
    std::vector<Variant> none;
    // A host of the controlled build, invoked with no arguments at all, yields its own kind of
    // line.
    const com::CallResult controlled = make_host(frame::Build::controlled)->invoke("hostval", none);
    EXPECT_EQ(text_of(controlled), local_line("被控"));
}

TEST_F(Figures, MasterFetchesTheControlledServersLine) {
    httplib::Server server;
    std::string target;
    std::mutex mutex;
    server.Get("/hostval.asp", [&](const httplib::Request& req, httplib::Response& res) {
        // The handler runs on the server thread, so the mutex guards target, which the test thread
        // reads later.
        std::lock_guard lock(mutex);
        target = req.target;
        // The reply is sent as ANSI bytes, and the result must equal the original text, so hostval
        // decodes the fetched body back.
        res.set_content(base::to_ansi("操作系统:远端", 936), "text/html");
    });
    server.set_socket_options(vestra::platform::inet::exclusive_port_options);
    server.set_keep_alive_timeout(0);  // stop() need not wait for the kept connection
    // Binding to any port picks a free one, which is passed to hostval as its third argument.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto result = call("hostval", {Variant("127.0.0.1"), Variant("asp"), Variant(std::to_string(port))});
    // The server is stopped and its thread joined before the results are checked, so target is no
    // longer written.
    server.stop();
    thread.join();
    EXPECT_EQ(text_of(result), "操作系统:远端");
    // The second argument "asp" becomes the page's extension, and the request carries no query
    // string.
    EXPECT_EQ(target, "/hostval.asp");
}

TEST_F(Figures, MasterFetchThatFailsGivesTheEmptyText) {
    // A fetch that fails yields the empty text rather than an error result.
    EXPECT_EQ(text_of(call("hostval", {Variant("127.0.0.1"), Variant("asp"), Variant("1")})), "");
}

}  // namespace
}  // namespace vestra::web::figures
