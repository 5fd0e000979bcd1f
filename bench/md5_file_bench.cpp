// Times file_digest against OpenSSL's MD5 on the same file, both reading it
// through read(2) with 1 MiB chunks, and prints the throughput ratio.
// Usage: md5_file_bench [size in MiB, default 256, below 512]
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/scratch_dir.h"
#include "bench/support/timing.h"
#include "frame/md5/md5.h"

namespace {

using vestra::bench::seconds;

namespace fs = std::filesystem;
using vestra::frame::md5::Md5;

// One unit for both writing and reading the file. Sizes are whole MiB (mib << 20), so the file is
// always a whole number of chunks.
constexpr size_t kChunk = size_t{1} << 20;

// The seed is fixed, so every run writes the same bytes. The one vector is refilled before each
// write, so the data does not repeat from chunk to chunk.
void fill_file(const std::string& path, size_t bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot create " + path);
    std::vector<uint64_t> chunk(kChunk / 8);
    // The seed must be nonzero: a xorshift state of zero stays zero and would yield an all-zero
    // file.
    uint64_t s = 0x9e3779b97f4a7c15ULL;
    for (size_t done = 0; done < bytes; done += kChunk) {
        // The vector holds kChunk / 8 = 131072 words, so one pass of this loop refills the whole 1
        // MiB.
        for (auto& w : chunk) {  // xorshift: incompressible, cheap
            s ^= s << 13;
            s ^= s >> 7;
            s ^= s << 17;
            w = s;
        }
        const size_t n = std::min(kChunk, bytes - done);
        if (std::fwrite(chunk.data(), 1, n, f) != n) throw std::runtime_error("write failed");
    }
    // Buffered data may reach the file only at close, so a failing fclose is a failed write.
    if (std::fclose(f) != 0) throw std::runtime_error("close failed");
}

// Each read's bytes go to consume. The loop ends on 0 (end of file) or -1 (error). The descriptor
// is closed before any error is thrown.
template <class Consume>
void read_file(const std::string& path, Consume consume) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    // The buffer is left uninitialised, so no 1 MiB zero-fill lands inside the timed call.
    const auto buf = std::make_unique_for_overwrite<unsigned char[]>(kChunk);
    ssize_t n;
    while ((n = ::read(fd, buf.get(), kChunk)) > 0) consume(buf.get(), static_cast<size_t>(n));
    ::close(fd);
    if (n < 0) throw std::runtime_error("read failed");
}

// The chunks are fed into an EVP MD5 context, and the 16-byte result is formatted as 32 uppercase
// hex characters. That string is what main compares with file_digest's output.
std::string openssl_file_md5(const std::string& path) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
    read_file(path, [ctx](const unsigned char* p, size_t n) { EVP_DigestUpdate(ctx, p, n); });
    unsigned char md[16];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx, md, &len);
    EVP_MD_CTX_free(ctx);
    std::string hex;
    char two[3];
    for (unsigned i = 0; i < len; ++i) {
        // The size 3 leaves room for two hex digits plus the terminator.
        std::snprintf(two, sizeof two, "%02X", md[i]);
        hex += two;
    }
    return hex;
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric argument parses as 0, which the range check rejects.
    const long mib = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 256;
    if (mib <= 0 || mib >= 512) {
        std::fprintf(stderr, "size must be 1..511 MiB\n");
        return 2;
    }
    const size_t bytes = static_cast<size_t>(mib) << 20;

    const vestra::bench::ScratchDir scratch("md5bench");
    const fs::path& dir = scratch.path();
    const std::string path = (dir / "data.bin").string();
    int rc = 0;
    try {
        fill_file(path, bytes);
        // An untimed read first, so the first timed round does not pay for disk reads and both
        // sides read from the page cache.
        read_file(path, [](const unsigned char*, size_t) {});  // warm the page cache

        Md5 md5;
        std::string ours, theirs;
        double best_ours = 1e30, best_theirs = 1e30;
        for (int round = 0; round < 3; ++round) {  // alternate so drift hits both alike
            // Md5 is a type in vestra::frame::md5, so argument-dependent lookup finds the
            // unqualified file_digest there.
            best_ours = std::min(best_ours, seconds([&] { ours = file_digest(md5, path); }));
            best_theirs = std::min(best_theirs, seconds([&] { theirs = openssl_file_md5(path); }));
        }
        const double mb = static_cast<double>(bytes) / 1e6;
        std::printf("file: %ld MiB\n", mib);
        std::printf("file_digest : %8.1f MB/s  %s\n", mb / best_ours, ours.c_str());
        std::printf("openssl md5 : %8.1f MB/s  %s\n", mb / best_theirs, theirs.c_str());
        // This is a throughput ratio, ours over theirs. For example, 0.5 s for ours against 0.4 s
        // for OpenSSL gives 0.8; above 1 means file_digest is faster.
        std::printf("ratio ours/openssl: %.3f\n", best_theirs / best_ours);
        // The timings are printed first; a mismatch only sets the exit code to 1.
        if (ours != theirs) {
            std::fprintf(stderr, "digests differ\n");
            rc = 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 2;
    }
    return rc;
}
