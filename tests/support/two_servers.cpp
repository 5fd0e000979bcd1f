/*
 * Builds two emulated machines under one temporary folder with vestra-machine init, links or
 * copies each built module into its component folder and registers it with vestractl, then starts
 * vestra-page on the controlled machine on a free port. SetUp reads that port from the page's
 * first output line. master runs vestractl on the master machine with the call's own arguments
 * followed by the address, the password, "asp" and a port. TearDown stops the page before removing
 * the folder.
 */
#include "support/two_servers.h"

#include <stdlib.h>

#include <fstream>

#include "base/error.h"
#include "frame/md5/md5.h"
#include "platform/metabase/metabase.h"
#include "vestra_build_config.h"

namespace vestra::testing {
namespace fs = std::filesystem;

namespace {
const std::string kBin = VESTRA_BIN_DIR;
}

void TwoServers::SetUp() {
    char pattern[] = "/tmp/vestra-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    install("master", "vestra_m.so");
    install("controlled", "vestra_c.so");
    page_ = std::make_unique<Background>(std::vector<std::string>{kBin + "/vestra-page", "--listen", "127.0.0.1:0"},
                                         env("controlled"), page_log().string());
    ASSERT_EQ(page_->first_line().rfind("listening 127.0.0.1:", 0), 0u) << page_->first_line();
    port = page_->first_line().substr(page_->first_line().rfind(':') + 1);
}

void TwoServers::TearDown() {
    // The page is released before the folder holding its machine and log is removed.
    page_.reset();
    fs::remove_all(dir);
}

std::vector<std::string> TwoServers::env(const std::string& side) const {
    return {"VESTRA_MACHINE=" + (dir / side / "machine").string()};
}

void TwoServers::install(const std::string& side, const std::string& module) {
    ASSERT_EQ(run_tool({kBin + "/vestra-machine", "init", (dir / side / "machine").string()}).status, 0);
    // The component folder lies on the machine's drive, at C:\vestra, as an
    // installer puts it; dir/SIDE/component leads there for the tests.
    const fs::path folder = dir / side / "machine" / "drives" / "c" / "vestra";
    fs::create_directories(folder);
    // The link is made at dir/SIDE/component and points at the folder on the machine's drive.
    fs::create_directory_symlink(folder, dir / side / "component");
    // A link, not a copy: sanitizer builds of the module are large and many
    // of these fixtures run at once.
    const fs::path built = fs::path(VESTRA_COMPONENT_BUILD_DIR) / module;
    std::error_code linked;
    // The error lands in `linked` instead of throwing, for instance when the build and the
    // temporary folder lie on different file systems; the module is then copied.
    fs::create_hard_link(built, folder / module, linked);
    if (linked) fs::copy_file(built, folder / module);
    // Registered by the path the tests know it by.
    const Finished reg =
        run_tool({kBin + "/vestractl", "--register", (dir / side / "component" / module).string()}, env(side));
    ASSERT_EQ(reg.status, 0) << reg.err;
}

void TwoServers::access_file(const std::string& content) const {
    std::ofstream(dir / "controlled" / "component" / "pi_config.ini", std::ios::binary) << content;
}

std::string TwoServers::access_digest(const std::string& password) {
    frame::md5::Md5 m;
    // The salt comes first, so the digest covers the salt followed by the password, in the text
    // form frame::md5::digest gives.
    return frame::md5::digest(m, std::string(VESTRA_ACCESS_SALT) + password);
}

Finished TwoServers::master(const std::string& member, const std::vector<std::string>& own, const std::string& pass,
                            const std::string& to_port) const {
    std::vector<std::string> argv{kBin + "/vestractl", "vestra_m.host", member};
    argv.insert(argv.end(), own.begin(), own.end());
    // The tail is always address, password, "asp" and port, after the member's own arguments; an
    // empty to_port means the page's port.
    argv.insert(argv.end(), {"127.0.0.1", pass, "asp", to_port.empty() ? port : to_port});
    return run_tool(argv, env("master"));
}

std::shared_ptr<platform::machine::Machine> TwoServers::open(const std::string& side) const {
    return platform::machine::Machine::open(dir / side / "machine");
}

bool TwoServers::binds(platform::machine::Machine& machine, const std::string& path) {
    try {
        // Only base::Error counts as "does not bind"; any other exception passes on to the test.
        platform::metabase::bind(machine, path);
        return true;
    } catch (const base::Error&) {
        return false;
    }
}

}  // namespace vestra::testing
