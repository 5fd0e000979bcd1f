#pragma once
// A master and a controlled server on loopback, each an emulated machine with a
// component folder (C:\vestra, reached as dir/SIDE/component) holding a
// registered copy of its module; vestra-page serves the controlled one. The panel's calls go through vestractl on the master.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "support/child.h"

namespace vestra::testing {

class TwoServers : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // VESTRA_MACHINE for "master" or "controlled".
    std::vector<std::string> env(const std::string& side) const;
    // Where the page writes its standard error (its request log).
    std::filesystem::path page_log() const { return dir / "page.log"; }
    // Writes the controlled server's access file.
    void access_file(const std::string& content) const;
    // The access digest of a password, as the setup tool stores it.
    static std::string access_digest(const std::string& password);
    // The panel's call of `member` on the master, forwarded to `to_port`
    // (the page's port when empty) with the access password `pass`.
    Finished master(const std::string& member, const std::vector<std::string>& own, const std::string& pass = "secret",
                    const std::string& to_port = "") const;

    // A connection of the test's own to a side's machine.
    std::shared_ptr<platform::machine::Machine> open(const std::string& side) const;
    // Whether the metabase node binds on that machine.
    static bool binds(platform::machine::Machine& machine, const std::string& path);

    std::filesystem::path dir;
    std::string port;  // the page's

private:
    void install(const std::string& side, const std::string& module);
    std::unique_ptr<Background> page_;
};

}  // namespace vestra::testing
