#include "support/temp_machine.h"

#include <unistd.h>

#include "platform/fs/paths.h"
#include "support/site_store.h"
#include "platform/machine/provision.h"

namespace vestra::testing {

void TempMachine::SetUp() {
    char pattern[] = "/tmp/vestra-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    component = dir / "component";
    std::filesystem::create_directories(component);
    machine = platform::machine::Machine::create(dir / "machine");
    platform::machine::provision(*machine, VESTRA_PROGRAMS_DIR);
    host = make_host();
}

void TempMachine::TearDown() {
    host.reset();
    machine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::shared_ptr<host::HostObject> TempMachine::make_host(frame::Build build) {
    return std::make_shared<host::HostObject>(build, component, machine);
}

com::CallResult TempMachine::call(std::string_view member, std::vector<base::Variant> args) {
    return host->invoke(member, args);
}

void TempMachine::add_site(const std::string& number, const std::string& root_path) {
    store_site(*machine, number, root_path);
}

std::filesystem::path TempMachine::win(std::string_view windows_path) {
    auto path = platform::fs::host_path(*machine, windows_path);
    EXPECT_TRUE(path.has_value()) << windows_path;
    return path.value_or(dir / "invalid");
}

std::string text_of(const com::CallResult& result) {
    if (!result.ok()) return "error " + std::to_string(result.error->number());
    return base::to_text(result.value);
}

}  // namespace vestra::testing
