// Times ksservu followed by delservu on an ini account store that already holds
// 10,000 accounts, against the bare cost of rewriting that file as durably as a
// store write does (read it whole, write it whole to a temporary file, flush it,
// rename it over, flush the folder), and prints the ratio. Each store call is
// one such rewrite plus its own work, so the pair against one copy has a floor
// of 2. Runs in $TMPDIR (a RAM file system makes the flushes free and leaves
// only the copying).
// Usage: ftp_store_bench [accounts, default 10000] [rounds, default 20]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/support/scratch_dir.h"
#include "bench/support/timing.h"
#include "host/host_object.h"
#include "platform/fs/paths.h"
#include "platform/machine/machine.h"

namespace {

using vestra::bench::seconds;

namespace fs = std::filesystem;
using vestra::base::Variant;

std::string store_text(int accounts) {
    std::string text = "[GLOBAL]\r\nVersion=6.4.0.6\r\n[Domain1]\r\n";
    for (int i = 1; i <= accounts; ++i) text += "User" + std::to_string(i) + "=user" + std::to_string(i) + "|1|0\r\n";
    for (int i = 1; i <= accounts; ++i) {
        const std::string name = "user" + std::to_string(i), home = "D:\\www\\" + name;
        text += "[USER=" + name + "|1]\r\nPassword=kmB3E2F4D0A8C6B1E9F7D5A3C1E2F4D6B8\r\nHomeDir=" + home +
                "\r\nRelPaths=1\r\nDiskQuota=1|104857600|0\r\nPasswordLastChange=1212244797\r\nTimeOut= 600\r\n"
                "Access1=" +
                home + "|RWAMLCDP\r\n";
    }
    return text;
}

void copy_file(const fs::path& path) {
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw std::runtime_error("cannot open the store");
    std::string bytes(static_cast<size_t>(::lseek(in, 0, SEEK_END)), '\0');
    const bool read_all = ::pread(in, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    ::close(in);
    const fs::path temp = path.string() + ".copy";
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
    if (!read_all || out < 0 || ::write(out, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(out) != 0)
        throw std::runtime_error("copy failed");
    ::close(out);
    fs::rename(temp, path);
    const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::fsync(folder) != 0) throw std::runtime_error("folder flush failed");
    ::close(folder);
}

void expect_one(const vestra::com::CallResult& result, const char* member) {
    if (!result.ok() || !(result.value == Variant(int16_t{1})))
        throw std::runtime_error(std::string(member) + " failed");
}

}  // namespace

int main(int argc, char** argv) {
    const int accounts = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
    if (accounts <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: ftp_store_bench [accounts] [rounds]\n");
        return 2;
    }
    const vestra::bench::ScratchDir scratch("ftpstorebench");
    const fs::path& dir = scratch.path();
    int rc = 0;
    try {
        auto machine = vestra::platform::machine::Machine::create(dir / "machine");
        fs::create_directories(dir / "component");
        const fs::path serv = vestra::platform::fs::drive_root(*machine, 'd') / "Serv-U";
        fs::create_directories(serv);
        const fs::path store = serv / "ServUdaemon.ini";
        std::ofstream(store, std::ios::binary) << store_text(accounts);
        vestra::host::HostObject host(vestra::frame::Build::master, dir / "component", machine);

        double best_pair = 1e30, best_copy = 1e30;
        for (int round = 0; round < rounds; ++round) {  // alternate so drift hits both alike
            best_pair = std::min(best_pair, seconds([&] {
                                     std::vector<Variant> add = {"benchnew", "pw", "100", "D:\\www", "D:\\Serv-U"};
                                     expect_one(host.invoke("ksservu", add), "ksservu");
                                     std::vector<Variant> del = {"benchnew", "D:\\Serv-U"};
                                     expect_one(host.invoke("delservu", del), "delservu");
                                 }));
            best_copy = std::min(best_copy, seconds([&] { copy_file(store); }));
        }
        std::printf("store: %d accounts, %ju bytes, best of %d rounds\n", accounts,
                    static_cast<uintmax_t>(fs::file_size(store)), rounds);
        std::printf("ksservu + delservu : %8.3f ms\n", best_pair * 1e3);
        std::printf("copy of the file   : %8.3f ms\n", best_copy * 1e3);
        std::printf("ratio (ksservu + delservu) / copy: %.2f (target under 3)\n", best_pair / best_copy);
        std::printf("ratio per call / copy            : %.2f\n", best_pair / 2 / best_copy);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 2;
    }
    return rc;
}
