// mysqlcreate + mysqldel pairs against the same statements sent by the mariadb
// command-line client, one process per pair on each side, in one run against a
// MariaDB server started for it (target: ratio under 1.2). The data folder is
// left missing, so the operations send their statements and set no quota.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "admin/databases/mysql/statements.h"
#include "bench/support/scratch_dir.h"
#include "host/host_object.h"
#include "support/child.h"

using namespace vestra;

namespace {

// VESTRA_SOURCE_DIR comes from the build. The script is given "start" or "stop" and the state
// folder.
const std::string kServerScript = std::string(VESTRA_SOURCE_DIR) + "/tests/support/mariadb_server.sh";
// The same admin name and password go to the operations as arguments and to the client as -u and
// -p, so both sides connect as the same account.
const char* const kAdmin = "vestraadmin";
const char* const kAdminPassword = "adm;pw={x}";

// Returns an empty string if the file is missing or empty.
std::string first_line(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// One pair in this process: create, then drop.
int run_pair(const std::string& name, const std::string& port, const std::string& machine_root) {
    // Each child opens the machine the parent created, so every pair pays for process start, the
    // open and building a HostObject, as a client process pays its own start.
    auto machine = platform::machine::Machine::open(machine_root);
    host::HostObject host(frame::Build::master, machine_root, machine);
    using base::Variant;
    std::vector<Variant> create{name, "pw", name, kAdmin, kAdminPassword, "127.0.0.1", port, "", "C:\\missing", "5"};
    std::vector<Variant> drop{name, name, kAdmin, kAdminPassword, "127.0.0.1", port, ""};
    // The && stops after a failed create, so mysqldel runs only when mysqlcreate's result reads as
    // -150202. The child then exits 0 only if mysqldel returns 1.
    const bool ok = base::to_text(host.invoke("mysqlcreate", create).value) == "-150202" &&
                    base::to_text(host.invoke("mysqldel", drop).value) == "1";
    return ok ? 0 : 1;
}

// The create steps and then the drop steps are joined, each statement ending in ";\n", so a single
// -e runs the whole pair in one client process.
std::string client_batch(const std::string& name) {
    std::string batch;
    for (const auto& steps : {admin::databases::mysql::mysqlcreate_steps(name, "Localhost", "pw", name),
                              admin::databases::mysql::mysqldel_steps(name, "Localhost", name)})
        for (const auto& step : steps) batch += *step.sql + ";\n";
    return batch;
}

}  // namespace

int main(int argc, char** argv) {
    // A child started with --pair runs one pair and exits; any other invocation is the parent.
    if (argc == 5 && std::strcmp(argv[1], "--pair") == 0) return run_pair(argv[2], argv[3], argv[4]);
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 100;
    const bench::ScratchDir scratch("mysqlpairsbench");
    const std::string state = (scratch.path() / "mariadb").string();
    if (testing::run_tool({kServerScript, "start", state}).status != 0) {
        std::fprintf(stderr, "cannot start MariaDB\n");
        return 1;
    }
    // The port is read from a file the script writes under the state folder.
    const std::string port = first_line(scratch.path() / "mariadb" / "port");
    const std::string machine_root = (scratch.path() / "machine").string();
    platform::machine::Machine::create(machine_root);

    // The benchmark starts its own binary again for each pair.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The prefixes differ for the two sides, so their names never collide. Index -1 is used only
    // for warm-up.
    auto ours = [&](int i) {
        const std::string name = "benchops" + std::to_string(i);
        return testing::run_tool({self, "--pair", name, port, machine_root}).status == 0;
    };
    auto client = [&](int i) {
        const std::string name = "benchcli" + std::to_string(i);
        return testing::run_tool({"/usr/bin/mariadb", "--no-defaults", "--protocol=tcp", "-h127.0.0.1", "-P" + port,
                                  std::string("-u") + kAdmin, std::string("-p") + kAdminPassword, "-e",
                                  client_batch(name)})
                   .status == 0;
    };
    // Pairs run one after another, and the first failure throws, which ends the timing.
    auto seconds_for = [&](const auto& pair) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < pairs; ++i)
            if (!pair(i)) throw std::runtime_error("a pair failed");
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    int status = 1;
    try {
        ours(-1), client(-1);  // warm up both paths
        double best_ours = 1e9, best_client = 1e9;
        // The client runs first in each trial, and each side keeps its best of three.
        for (int trial = 0; trial < 3; ++trial) {
            best_client = std::min(best_client, seconds_for(client));
            best_ours = std::min(best_ours, seconds_for(ours));
        }
        std::printf("mariadb client:          %8.1f pairs/s\n", pairs / best_client);
        std::printf("mysqlcreate + mysqldel:  %8.1f pairs/s\n", pairs / best_ours);
        std::printf("ratio (operations time / client time): %.3f (target under 1.2)\n", best_ours / best_client);
        status = 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    // The server is stopped after a pair failure too, since the catch does not return.
    testing::run_tool({kServerScript, "stop", state});
    return status;
}
