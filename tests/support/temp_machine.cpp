/*
 * Gives each test a fresh folder from mkdtemp holding an emulated machine, provisioned with the
 * built programs, and a master host object over it. TearDown drops the host before the machine and
 * then deletes the folder. run_children closes both, forks children that each open the machine
 * anew and start together once the parent closes a pipe, then reopens the machine and a new host
 * for the test.
 */
#include "support/temp_machine.h"

#include <sys/wait.h>
#include <unistd.h>

#include "platform/fs/paths.h"
#include "platform/metabase/metabase.h"
#include "platform/provision/provision.h"
#include "support/site_store.h"

namespace vestra::testing {

void TempMachine::SetUp() {
    char pattern[] = "/tmp/vestra-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so `pattern` then holds the new folder's name.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    component = dir / "component";
    std::filesystem::create_directories(component);
    machine = platform::machine::Machine::create(dir / "machine");
    platform::provision::provision_machine(*machine, VESTRA_PROGRAMS_DIR);
    host = make_host();
}

void TempMachine::TearDown() {
    // The host was made over the machine, so it is released first.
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
    // The test has already failed through EXPECT_TRUE; the fallback path only lets the caller go
    // on.
    return path.value_or(dir / "invalid");
}

namespace {

bool fork_children(const std::filesystem::path& root, const std::filesystem::path& component, int count,
                   const std::function<bool(host::HostObject&, int child)>& work) {
    int gate[2];
    if (::pipe(gate) != 0) return false;
    std::vector<pid_t> children;
    for (int child = 0; child < count; ++child) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char go;
            // read returns 0 only at end of stream, which comes once every write end is closed:
            // each child closes its own copy at once and the parent closes its copy after the last
            // fork, so all children go together. A byte or an error gives false.
            bool ok = ::read(gate[0], &go, 1) == 0;  // the parent closes the gate
            try {
                auto own = platform::machine::Machine::open(root);
                host::HostObject host(frame::Build::master, component, own);
                ok = ok && work(host, child);
            } catch (...) {
                ok = false;
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    bool all = true;
    for (pid_t pid : children) {
        int status = 0;
        // `&& all` comes last, so waitpid still reaps every child after one has failed.
        all = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && all;
    }
    return all;
}

}  // namespace

bool TempMachine::run_children(int count, const std::function<bool(host::HostObject&, int child)>& work) {
    // The root is taken before machine is reset, since the children and the reopening both need
    // it.
    const std::filesystem::path root = machine->root();
    host.reset();
    machine.reset();
    const bool all = fork_children(root, component, count, work);
    machine = platform::machine::Machine::open(root);
    host = make_host();
    return all;
}

std::string text_of(const com::CallResult& result) {
    if (!result.ok()) return "error " + std::to_string(result.error->number());
    return base::to_text(result.value);
}

}  // namespace vestra::testing
