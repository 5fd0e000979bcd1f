/*
 * Checks the Md5 digester against fixed digests, against reference_md5 on generated data and
 * against files written to a fresh temporary folder, and checks long_left_rotate. Digests are
 * compared as uppercase hex text, either through the free digest and file_digest helpers or by
 * driving init, update, final and hex by hand. byte_count and word expose the running length and
 * the four state words. Lengths near a 64-byte block and near the 512 MiB limit are probed both in
 * memory and from files; a refused file yields empty text rather than an error.
 */
#include "support/reference_md5.h"
#include "frame/md5/md5.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/error.h"

namespace vestra::frame::md5 {
namespace {

namespace fs = std::filesystem;

using testing::reference_md5;

// Bytes that differ in every position, so a shifted or dropped byte shows.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    // The cast keeps only the low eight bits, so i = 7 gives 270, which is stored as 14. Since 37
    // is odd, the sequence repeats only every 256 bytes.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 37 + 11);
    return s;
}

// Views the string's bytes as unsigned for update. The pointer is valid only while the string
// lives and is not modified.
const uint8_t* bytes_of(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Gives each test its own temporary folder, which is removed with all its contents afterwards, and
// one Md5 shared by every call within a test.
class Md5Files : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable
        // buffer, which std::string::data provides.
        std::string tmpl = (fs::temp_directory_path() / "md5testXXXXXX").string();
        // ASSERT_NE ends SetUp here when no folder could be made, and gtest then skips the test
        // body.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write_file(const std::string& name, const std::string& content) {
        const std::string path = (dir_ / name).string();
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    fs::path dir_;
    Md5 md5_;
};

TEST(Md5, Rfc1321SuiteInUpperCase) {
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    Md5 md5;
    // The input text is streamed on failure so a mismatch names its case. The empty string is the
    // first case.
    for (const auto& c : cases) EXPECT_EQ(digest(md5, c.text), c.digest) << '"' << c.text << '"';
}

TEST_F(Md5Files, PaddingAndBlockBoundariesAsDataAndAsFiles) {
    // Around 56 buffered bytes the padding needs a second block; 64 and 128
    // end exactly on a block, 0 is the empty file.
    for (size_t n : {0, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128}) {
        const std::string data = pattern(n);
        const std::string expected = reference_md5(data);
        // md5_ is reused for every length, so digest and file_digest must each start from fresh
        // state for these expectations to hold.
        EXPECT_EQ(digest(md5_, data), expected) << n << " bytes as data";
        // byte_count is a signed 32-bit count, hence the cast of n.
        EXPECT_EQ(md5_.byte_count(), static_cast<int32_t>(n));
        const std::string path = write_file("f" + std::to_string(n), data);
        EXPECT_EQ(file_digest(md5_, path), expected) << n << " bytes as file";
    }
}

TEST_F(Md5Files, FileLargerThanTheReadChunk) {
    // 3 << 20 is 3 MiB, a multiple of 64, so the extra 17 bytes leave a partial last block.
    const std::string data = pattern((size_t{3} << 20) + 17);
    EXPECT_EQ(file_digest(md5_, write_file("big", data)), reference_md5(data));
}

TEST(Md5, IncrementalUpdatesMatchOneUpdate) {
    const std::string data = pattern(200);
    const std::string expected = reference_md5(data);
    Md5 md5;
    md5.init();
    // The first 60 bytes stay buffered. The 130 then complete that block with 4 bytes and hash one
    // more block of 64, leaving 62. The last 10 complete it again and leave 8, so 200 = 3 × 64 +
    // 8.
    md5.update(bytes_of(data), 60);
    md5.update(bytes_of(data) + 60, 130);
    md5.update(bytes_of(data) + 190, 10);
    md5.final();
    EXPECT_EQ(md5.hex(), expected);
    EXPECT_EQ(md5.byte_count(), 200);

    // Every two-part split, so each buffer fill level meets each remainder.
    for (size_t split = 0; split <= data.size(); ++split) {
        // init resets the same object each round. Splits 0 and 200 each include an update of zero
        // bytes.
        md5.init();
        md5.update(bytes_of(data), split);
        md5.update(bytes_of(data) + split, data.size() - split);
        md5.final();
        EXPECT_EQ(md5.hex(), expected) << "split at " << split;
    }
}

TEST(Md5, StateWordsAreSigned) {
    Md5 md5;
    md5.init();
    // word(1) and word(2) compare negative, so word returns the state as signed 32-bit values.
    EXPECT_EQ(md5.word(0), 1732584193);
    EXPECT_EQ(md5.word(1), -271733879);
    EXPECT_EQ(md5.word(2), -1732584194);
    EXPECT_EQ(md5.word(3), 271733878);
    EXPECT_EQ(md5.byte_count(), 0);

    // After final the words are the digest, each read low byte first.
    digest(md5, "");  // D41D8CD9 8F00B204 E9800998 ECF8427E
    // The first four digest bytes D4 1D 8C D9, read low byte first, give 0xD98C1DD4. word(3)
    // likewise turns EC F8 42 7E into 0x7E42F8EC.
    EXPECT_EQ(md5.word(0), static_cast<int32_t>(0xD98C1DD4));
    EXPECT_EQ(md5.word(3), 0x7E42F8EC);
    // Only indexes 0 to 3 are valid; 4 raises base::Error.
    EXPECT_THROW(md5.word(4), base::Error);
}

TEST(Md5, MessageOf512MiBIsRefusedWithoutTouchingState) {
    Md5 md5;
    md5.init();
    md5.update(reinterpret_cast<const uint8_t*>("abc"), 3);
    // The length is refused before a single byte is read.
    const uint8_t byte = 0;
    try {
        // The 3 buffered bytes plus (1 << 29) − 3 total exactly 2^29, so the limit counts the
        // whole message, not one call. Only one byte actually lies behind the pointer.
        md5.update(&byte, (size_t{1} << 29) - 3);
        FAIL() << "expected an overflow error";
    } catch (const base::Error& e) {
        EXPECT_EQ(e.number(), base::errors::overflow);
    }
    // The refused call leaves the count and buffer as they were, so final still yields the digest
    // of abc from the suite above.
    EXPECT_EQ(md5.byte_count(), 3);
    md5.final();
    EXPECT_EQ(md5.hex(), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(Md5, LongLeftRotate) {
    const struct {
        int32_t value, bits;
        int32_t result, bits_after;
    } cases[] = {
        {0x40000001, 33, static_cast<int32_t>(0x80000002), 1},  // 33 acts as 1
        {0x12345678, -3, 0x12345678, -3},                        // negative: unchanged
        {0x12345678, -35, 0x12345678, -3},                       // remainder keeps the sign
        {0x12345678, 32, 0x12345678, 0},
        {static_cast<int32_t>(0x80000001), 4, 0x00000018, 4},    // top bit wraps to bit 0
        {static_cast<int32_t>(0x80000000), 1, 1, 1},
    };
    for (const auto& c : cases) {
        // These are copies, because long_left_rotate takes both by reference and writes back the
        // rotated value and the reduced bit count.
        int32_t value = c.value, bits = c.bits;
        EXPECT_EQ(long_left_rotate(value, bits), c.result) << c.value << " by " << c.bits;
        EXPECT_EQ(value, c.result);
        EXPECT_EQ(bits, c.bits_after);
    }
}

TEST_F(Md5Files, UnreadableOrTooLargeFilesGiveEmptyText) {
    // A missing path and a folder both yield empty text, not an exception.
    EXPECT_EQ(file_digest(md5_, (dir_ / "missing.bin").string()), "");
    EXPECT_EQ(file_digest(md5_, dir_.string()), "");  // a folder is not a file

    // Sparse, so no 512 MiB is written or read.
    const std::string huge = write_file("huge", "");
    fs::resize_file(huge, uintmax_t{1} << 29);
    // A file of exactly 2^29 bytes is refused, matching the in-memory limit above.
    EXPECT_EQ(file_digest(md5_, huge), "");
}

}  // namespace
}  // namespace vestra::frame::md5
