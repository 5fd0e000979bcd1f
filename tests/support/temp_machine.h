#pragma once
// Each test gets its own emulated machine and component folder, removed afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "com/object.h"
#include "host/host_object.h"
#include "platform/machine/machine.h"

namespace vestra::testing {

class TempMachine : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A `host` of the given build on this machine and component folder.
    std::shared_ptr<host::HostObject> make_host(frame::Build build = frame::Build::master);
    // Calls a member of a master `host` (no frame arguments: it runs here).
    com::CallResult call(std::string_view member, std::vector<base::Variant> args);
    // Stores site `number` with its ROOT folder node at `root_path`.
    void add_site(const std::string& number, const std::string& root_path);
    // The host path of a Windows path on this machine (the path must be valid).
    std::filesystem::path win(std::string_view windows_path);
    // Runs `work(host, child)` in `count` child processes, each with its own
    // machine and host object, all let go at once; true when every child
    // succeeded. The test's own machine is closed meanwhile: no store connection
    // may cross a fork.
    bool run_children(int count, const std::function<bool(host::HostObject&, int child)>& work);

    std::filesystem::path dir;        // everything of the test lies below it
    std::filesystem::path component;  // the component folder
    std::shared_ptr<platform::machine::Machine> machine;
    std::shared_ptr<host::HostObject> host;  // a master host, made in SetUp
};

// Text form of a call's value, or "error N" when it raised.
std::string text_of(const com::CallResult& result);

}  // namespace vestra::testing
