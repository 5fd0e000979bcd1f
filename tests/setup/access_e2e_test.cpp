// The access file the tool writes is the one the controlled build admits:
// master -> vestra-page -> vestra_c over loopback.
#include <gtest/gtest.h>

#include "setup/access_form.h"
#include "setup_fixture.h"
#include "support/two_servers.h"

namespace vestra::testing {
namespace {

class AccessEndToEnd : public TwoServers {};

TEST_F(AccessEndToEnd, TheControlledServerAdmitsWhatTheToolWrote) {
    RecordingDesktop desktop;
    // The tool works on the controlled server's machine and component folders, with no site
    // address.
    setup::Tool tool{platform::machine::Machine::open(dir / "controlled" / "machine"), dir / "controlled" / "component",
                     desktop, ""};
    setup::AccessForm form(tool);
    const struct {
        std::string master;
        std::string password_sent;
        std::string answer;
    } cases[] = {
        {"", "s3cret-密", "1\n"},
        {"", "wrong", "-191083\n"},
        {"127.0.0.1", "s3cret-密", "1\n"},
        {"10.9.9.9", "s3cret-密", "-191085\n"},
    };
    for (const auto& c : cases) {
        form.set_master(c.master);
        // The stored password is the same in every case; only what the master sends varies.
        form.set_password("s3cret-密");
        form.set();
        ASSERT_EQ(desktop.messages.back().text, "被控端设置成功!");
        // The answer is compared as the whole text the master prints, including its line end.
        EXPECT_EQ(master("testconn", {}, c.password_sent).out, c.answer) << c.master << " " << c.password_sent;
    }
}

}  // namespace
}  // namespace vestra::testing
