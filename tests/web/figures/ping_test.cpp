/*
 * Tests pingurl and pingipms, which run the machine's ping.exe on a host name or address. pingurl
 * gives ping's whole output for an address, or the address a name resolves to. pingipms gives the
 * text after "Average = ", or a fixed no-reply text. Names are looked up in the machine's hosts
 * file before the resolver. The FakePing fixture replaces ping.exe with a shell script, so the
 * output is chosen per test and the arguments each run received can be checked.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "base/codepage.h"
#include "platform/inet/hosts_file.h"

#include "support/temp_machine.h"

namespace vestra::web::figures {
namespace {

using base::Variant;
using testing::text_of;

using Ping = testing::TempMachine;

TEST_F(Ping, PingurlOfAnAddressGivesPingsWholeOutput) {
    const std::string out = text_of(call("pingurl", {Variant("127.0.0.1")}));
    // The output starts with a blank line and then the "Pinging" line, and rfind from position 0
    // checks that prefix only. The "Sent = 1" line shows pingurl sends a single packet.
    EXPECT_EQ(out.rfind("\r\nPinging 127.0.0.1 with 32 bytes of data:\r\n\r\nReply from 127.0.0.1: bytes=32 time", 0),
              0u)
        << out;
    EXPECT_NE(out.find("Packets: Sent = 1, Received = 1, Lost = 0 (0% loss),\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Average = "), std::string::npos) << out;
}

TEST_F(Ping, PingurlOfANameGivesItsAddress) {
    EXPECT_EQ(text_of(call("pingurl", {Variant("localhost")})), "127.0.0.1");
}

// As every lookup of the machine: its hosts file names an address before the
// host's resolver is asked, in any letter case.
TEST_F(Ping, NamesResolveThroughTheMachinesHostsFileFirst) {
    // The file is opened in append mode so the machine's own entries stay first, and in binary
    // mode so the CRLF line ends are written as given.
    std::ofstream(win(platform::inet::hosts_file_path(*machine)), std::ios::binary | std::ios::app)
        << "127.0.0.5 myhost.test\r\n127.0.0.6 localhost\r\n";
    EXPECT_EQ(text_of(call("pingurl", {Variant("myhost.test")})), "127.0.0.5");
    EXPECT_EQ(text_of(call("pingurl", {Variant("MyHost.TEST")})), "127.0.0.5");
    EXPECT_EQ(text_of(call("pingurl", {Variant("localhost")})), "127.0.0.1");  // the file's first line wins
    // A name found only in the hosts file is still measured: pingipms gives digits followed by
    // "ms\r\n", not the no-reply text.
    const std::string ms = text_of(call("pingipms", {Variant("myhost.test")}));
    EXPECT_NE(ms, "超时或禁PING");
    EXPECT_EQ(ms.substr(ms.find_first_not_of("0123456789")), "ms\r\n") << ms;
}

TEST_F(Ping, TextsThatAreNoHostRunNothing) {
    // Empty text, option-like text, text with spaces or shell metacharacters, quotes, a backslash
    // and non-ASCII text are each refused before ping runs. pingurl then gives "" and pingipms
    // gives its no-reply text.
    for (const char* bad : {"", "-n", "-t", "127.0.0.1 -n 1", "a;b", "a&b", "a|b", "\"x\"", "x\\y", "中文"}) {
        EXPECT_EQ(text_of(call("pingurl", {Variant(bad)})), "") << bad;
        EXPECT_EQ(text_of(call("pingipms", {Variant(bad)})), "超时或禁PING") << bad;
    }
}

TEST_F(Ping, PingipmsGivesTheAverageAsPingWritesIt) {
    // Digits, "ms" and the line end: the rest of ping's output after "Average = ".
    const std::string average = text_of(call("pingipms", {Variant("127.0.0.1")}));
    const size_t digits = average.find_first_not_of("0123456789");
    // Requiring digits > 0 ensures at least one digit precedes "ms". The npos guard keeps substr
    // valid if the text were digits only.
    EXPECT_GT(digits, 0u) << average;
    EXPECT_EQ(average.substr(digits == std::string::npos ? 0 : digits), "ms\r\n") << average;
}

TEST_F(Ping, NoReplyIsNeverASuccess) {
    // Not loopback: the stand-in cannot measure it, so it times out.
    EXPECT_EQ(text_of(call("pingipms", {Variant("192.0.2.1")})), "超时或禁PING");
    const std::string out = text_of(call("pingurl", {Variant("192.0.2.1")}));
    EXPECT_NE(out.find("Request timed out.\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Lost = 1 (100% loss),"), std::string::npos) << out;
    EXPECT_EQ(out.find("Average"), std::string::npos) << out;
}

// A ping.exe that writes a given text and records the arguments it got.
class FakePing : public testing::TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        const auto program = win("C:\\WINDOWS\\System32\\ping.exe");
        // The existing program is removed first, so the script is written to a fresh file and does
        // not inherit its mode.
        std::filesystem::remove(program);
        // The script writes its arguments as one line to dir/args and prints dir/output as ping's
        // output.
        std::ofstream(program) << "#!/bin/sh\necho \"$@\" > '" << (dir / "args").string() << "'\ncat '"
                               << (dir / "output").string() << "'\n";
        // owner_all includes the execute bit, which running the script needs.
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }

    // Binary mode keeps the output bytes exactly as given, CRLF included.
    void answer(const std::string& output) { std::ofstream(dir / "output", std::ios::binary) << output; }

    std::string args() {
        std::ifstream in(dir / "args");
        std::string line;
        // Only the first line is read, because echo writes every argument on one line.
        std::getline(in, line);
        return line;
    }
};

TEST_F(FakePing, RunsPingWithItsCountAndWait) {
    answer("");
    call("pingipms", {Variant("example.com")});
    // pingipms runs two pings with a wait of 10, while pingurl runs one. An IPv6 literal is passed
    // through unchanged.
    EXPECT_EQ(args(), "example.com -n 2 -w 10");
    call("pingurl", {Variant("::1")});
    EXPECT_EQ(args(), "::1 -n 1 -w 10");
}

TEST_F(FakePing, OutputIsReadAsTheMembersSay) {
    const struct {
        const char* output;
        const char* ms;   // pingipms
        const char* url;  // pingurl
    } cases[] = {
        {"Pinging a [10.0.0.7] with 32 bytes\r\n    Minimum = 3ms, Maximum = 9ms, Average = 6ms\r\n", "6ms\r\n",
         "10.0.0.7"},
        {"Average = 1ms, Average = 2ms", "1ms, Average = 2ms", "Average = 1ms, Average = 2ms"},
        {"Ping wird ausgef\xC3\xBChrt f\xC3\xBCr a [10.0.0.7]\r\n    Mittelwert = 6ms\r\n", "超时或禁PING", "10.0.0.7"},
        {"x [10.0.0.7] y [10.0.0.8]", "超时或禁PING", "x "},  // more than one "[": the text before the first
        {"x [10.0.0.7 without end", "超时或禁PING", "10.0.0.7 without end"},
        {"Average = ", "", "Average = "},
        {"", "超时或禁PING", ""},
    };
    for (const auto& c : cases) {
        // The output is stored as ANSI text, and the expected values are the decoded text, so both
        // members decode ping's output.
        answer(base::to_ansi(c.output, 936));
        EXPECT_EQ(call("pingipms", {Variant("a")}).value, Variant(c.ms)) << c.output;
        EXPECT_EQ(call("pingurl", {Variant("a")}).value, Variant(c.url)) << c.output;
    }
}

TEST_F(Ping, WithoutThePingProgramNothingAnswers) {
    std::filesystem::remove(win("C:\\WINDOWS\\System32\\ping.exe"));
    // Without the program, pingipms still gives its no-reply text, while pingurl gives its
    // command-error text.
    EXPECT_EQ(text_of(call("pingipms", {Variant("127.0.0.1")})), "超时或禁PING");
    EXPECT_EQ(text_of(call("pingurl", {Variant("127.0.0.1")})), "命令错误,请重试...");
}

}  // namespace
}  // namespace vestra::web::figures
