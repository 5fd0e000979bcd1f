/*
 * Calls the service figures "pingurl" and "pingipms" on a temporary machine that runs its own
 * ping.exe. pingurl of an address returns ping's whole output, and of a name only the resolved
 * address. pingipms returns the average time as ping prints it, or a fixed timeout text. Texts
 * that are not a single host run nothing, and without ping.exe both figures give their failure
 * texts.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "support/temp_machine.h"

namespace vestra::service::figures {
namespace {

using base::Variant;
using testing::text_of;

using Ping = testing::TempMachine;

TEST_F(Ping, PingurlOfAnAddressGivesPingsWholeOutput) {
    const std::string out = text_of(call("pingurl", {Variant("127.0.0.1")}));
    // A single echo is sent, so the output starts with the heading and then exactly one reply
    // line.
    EXPECT_EQ(out.rfind("\r\nPinging 127.0.0.1 with 32 bytes of data:\r\n\r\nReply from 127.0.0.1: bytes=32 time", 0),
              0u)
        << out;
    EXPECT_NE(out.find("Packets: Sent = 1, Received = 1, Lost = 0 (0% loss),\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Average = "), std::string::npos) << out;
}

TEST_F(Ping, PingurlOfANameGivesItsAddress) {
    // For a name, the result is the resolved address alone, not ping's output.
    EXPECT_EQ(text_of(call("pingurl", {Variant("localhost")})), "127.0.0.1");
}

TEST_F(Ping, TextsThatAreNoHostRunNothing) {
    // Rejected texts include: empty, option-like, a host followed by options, shell separators,
    // quotes, a backslash and non-ASCII. None of them is a host.
    for (const char* bad : {"", "-n", "-t", "127.0.0.1 -n 1", "a;b", "a&b", "a|b", "\"x\"", "x\\y", "中文"}) {
        // pingurl gives an empty text for each of these, and pingipms gives its timeout text.
        EXPECT_EQ(text_of(call("pingurl", {Variant(bad)})), "") << bad;
        EXPECT_EQ(text_of(call("pingipms", {Variant(bad)})), "超时或禁PING") << bad;
    }
}

TEST_F(Ping, PingipmsGivesTheAverageAsPingWritesIt) {
    // Digits, "ms" and the line end: the rest of ping's output after "Average = ".
    const std::string average = text_of(call("pingipms", {Variant("127.0.0.1")}));
    // The average must start with at least one digit. When the text is all digits,
    // find_first_not_of returns npos and substr(0) then fails the comparison.
    const size_t digits = average.find_first_not_of("0123456789");
    EXPECT_GT(digits, 0u) << average;
    EXPECT_EQ(average.substr(digits == std::string::npos ? 0 : digits), "ms\r\n") << average;
}

TEST_F(Ping, NoReplyIsNeverASuccess) {
    // Not loopback: the stand-in cannot measure it, so it times out.
    EXPECT_EQ(text_of(call("pingipms", {Variant("192.0.2.1")})), "超时或禁PING");
    const std::string out = text_of(call("pingurl", {Variant("192.0.2.1")}));
    EXPECT_NE(out.find("Request timed out.\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Lost = 1 (100% loss),"), std::string::npos) << out;
    // With no reply there is no round-trip block, so "Average" never appears.
    EXPECT_EQ(out.find("Average"), std::string::npos) << out;
}

TEST_F(Ping, WithoutThePingProgramNothingAnswers) {
    // Removes ping.exe from the machine's System32, so neither figure has a program to run.
    std::filesystem::remove(win("C:\\WINDOWS\\System32\\ping.exe"));
    EXPECT_EQ(text_of(call("pingipms", {Variant("127.0.0.1")})), "超时或禁PING");
    // pingurl reports a command error here, which differs from the empty text it gives for a
    // non-host.
    EXPECT_EQ(text_of(call("pingurl", {Variant("127.0.0.1")})), "命令错误,请重试...");
}

}  // namespace
}  // namespace vestra::service::figures
