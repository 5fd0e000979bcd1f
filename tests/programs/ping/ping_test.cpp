// ping.exe as the command runner starts it: the platform's English forms.
#include <gtest/gtest.h>

#include "platform/process/process.h"
#include "support/temp_machine.h"

namespace vestra::programs::ping {
namespace {

class PingProgram : public testing::TempMachine {
protected:
    // Runs the command line through the platform's process runner and appends every chunk the
    // program writes to one string.
    std::string run(std::string_view command_line) {
        std::string out;
        platform::process::run_captured(*machine, command_line, [&](std::string_view bytes) { out += bytes; });
        return out;
    }
};

TEST_F(PingProgram, LoopbackAnswersAreCountedAndAveraged) {
    const std::string out = run("ping 127.1 -n 3 -w 1000");
    // rfind(..., 0) == 0 tests that the output starts with this heading, which opens with an empty
    // line.
    EXPECT_EQ(out.rfind("\r\nPinging 127.0.0.1 with 32 bytes of data:\r\n\r\n", 0), 0u) << out;
    size_t replies = 0;
    // Counts reply lines by searching again one past each match. With -n 3, each loopback echo
    // must be answered.
    for (size_t at = out.find("Reply from 127.0.0.1: bytes=32 time"); at != std::string::npos;
         at = out.find("Reply from 127.0.0.1: bytes=32 time", at + 1))
        ++replies;
    EXPECT_EQ(replies, 3u) << out;
    // Checks the statistics block only up to "Minimum = ", because the measured times vary from
    // run to run.
    EXPECT_NE(out.find("\r\nPing statistics for 127.0.0.1:\r\n    Packets: Sent = 3, Received = 3, Lost = 0 (0% loss),\r\n"
                       "Approximate round trip times in milli-seconds:\r\n    Minimum = "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Average = "), std::string::npos);
}

TEST_F(PingProgram, NamesShowTheirAddressInBrackets) {
    // The program name is accepted in upper case and with ".EXE". The -l size given before the
    // host appears in both the heading and the replies.
    const std::string out = run("PING.EXE -l 64 localhost -n 1");
    EXPECT_EQ(out.rfind("\r\nPinging localhost [127.0.0.1] with 64 bytes of data:\r\n", 0), 0u) << out;
    EXPECT_NE(out.find("bytes=64"), std::string::npos) << out;
}

TEST_F(PingProgram, OtherFormsOfTheOutput) {
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"ping 192.0.2.1 -n 2 -w 10",
         "\r\nPinging 192.0.2.1 with 32 bytes of data:\r\n\r\nRequest timed out.\r\nRequest timed out.\r\n\r\n"
         "Ping statistics for 192.0.2.1:\r\n    Packets: Sent = 2, Received = 0, Lost = 2 (100% loss),\r\n"},
        {"ping nosuchhost.invalid -n 1",
         "Ping request could not find host nosuchhost.invalid. Please check the name and try again.\r\n"},
        {"ping -n 0 127.0.0.1", "Bad value for option -n, valid range is from 1 to 4294967295.\r\n"},
        {"ping 127.0.0.1 -w", "Bad value for option -w, valid range is from 0 to 4294967295.\r\n"},
        {"ping 127.0.0.1 10.0.0.1", "Bad parameter 10.0.0.1.\r\n"},
    };
    // Each line must produce exactly this text and nothing more. The unanswered address gives one
    // timeout per echo and a loss line, with no round-trip block.
    for (const auto& c : cases) EXPECT_EQ(run(c.line), c.expected) << c.line;
    // An unknown option is named first and is followed by the usage text. A bare "ping" prints
    // only the usage, after an empty line.
    EXPECT_EQ(run("ping /x 127.0.0.1").rfind("Bad option /x.\r\n\r\nUsage: ping", 0), 0u);
    EXPECT_EQ(run("ping").rfind("\r\nUsage: ping", 0), 0u);
}

}  // namespace
}  // namespace vestra::programs::ping
