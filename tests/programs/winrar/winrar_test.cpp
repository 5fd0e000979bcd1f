// The stand-in archiver on its own: the two command lines it takes, the formats
// it writes by name, what it refuses to unpack.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "platform/machine/fault_rules.h"
#include "support/archive_maker.h"
#include "support/child.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {
namespace stdfs = std::filesystem;

class Archiver : public TempMachine {
protected:
    // Gives the machine's D: drive a src folder holding a.txt and a 100000-byte sub/b.txt, so
    // every archive has a nested entry large enough to compress.
    void SetUp() override {
        TempMachine::SetUp();
        d = dir / "machine" / "drives" / "d";
        stdfs::create_directories(d / "src" / "sub");
        std::ofstream(d / "src" / "a.txt") << "alpha";
        std::ofstream(d / "src" / "sub" / "b.txt") << std::string(100000, 'b');
    }

    // Runs the archiver binary with the machine folder in VESTRA_MACHINE, so "D:\" paths in its
    // arguments resolve under d.
    Finished archiver(const std::vector<std::string>& args) {
        std::vector<std::string> argv{VESTRA_ARCHIVER_FILE};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_tool(argv, {"VESTRA_MACHINE=" + (dir / "machine").string()});
    }
    // Pack and unpack use the only two accepted command lines: "a" or "x", these five switches in
    // exactly this order, then the archive and one folder.
    Finished pack(const std::string& archive, const std::string& folder) {
        return archiver({"a", "-ibck", "-r", "-o+", "-y", archive, folder});
    }
    Finished unpack(const std::string& archive, const std::string& destination) {
        return archiver({"x", "-ibck", "-r", "-o+", "-y", archive, destination});
    }

    stdfs::path d;
};

TEST_F(Archiver, TakesOnlyItsTwoCommandLines) {
    // In order: no arguments, no switches, another command letter, switches reordered, and one
    // extra path.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"a", "D:\\a.zip", "D:\\src"},
        {"e", "-ibck", "-r", "-o+", "-y", "D:\\a.zip", "D:\\src"},
        {"a", "-r", "-ibck", "-o+", "-y", "D:\\a.zip", "D:\\src"},
        {"a", "-ibck", "-r", "-o+", "-y", "D:\\a.zip", "D:\\src", "D:\\more"},
    };
    // Every wrong command line exits 7 and writes no archive.
    for (const auto& args : wrong) EXPECT_EQ(archiver(args).status, 7) << args.size();
    EXPECT_FALSE(stdfs::exists(d / "a.zip"));
}

TEST_F(Archiver, WritesEachFormatByNameAndReadsItBack) {
    // Each name must pack, be listed by bsdtar, and unpack with b.txt identical byte for byte.
    const std::vector<std::string> names = {"a.zip",    "a.7z",   "a.tar", "a.tar.gz", "a.tgz",
                                            "a.tar.bz2", "a.tar.xz", "a.rar", "A.ZIP.bak"};
    for (const std::string& name : names) {
        ASSERT_EQ(pack("D:\\" + name, "D:\\src").status, 0) << name;
        // bsdtar reads each archive on its own, so the format must be a real one it recognises.
        // The entries carry the folder's own name "src/" as a prefix.
        const Finished listed = run_tool({"/usr/bin/bsdtar", "-tf", (d / name).string()});
        EXPECT_EQ(listed.status, 0) << name << listed.err;
        EXPECT_NE(listed.out.find("src/sub/b.txt"), std::string::npos) << name << listed.out;
        // A destination ending in "\" is a folder, and each archive is extracted into its own
        // folder.
        const Finished back = unpack("D:\\" + name, "D:\\out\\" + name + "\\");
        EXPECT_EQ(back.status, 0) << name << back.out;
        std::ifstream in(d / "out" / name / "src" / "sub" / "b.txt", std::ios::binary);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == std::string(100000, 'b')) << name;
    }
    // A folder named with its closing "\" is packed without its own name.
    ASSERT_EQ(pack("D:\\flat.tar", "D:\\src\\").status, 0);
    // With the closing "\", the entries are relative to src and bsdtar lists them in this order.
    EXPECT_EQ(run_tool({"/usr/bin/bsdtar", "-tf", (d / "flat.tar").string()}).out, "a.txt\nsub/\nsub/b.txt\n");
}

// The packed folder's own entry carries its date, and a zip ends where its
// central directory ends (no padding to tar's 10240-byte blocks).
TEST_F(Archiver, PacksTheFolderWithItsDateAndZipsWithoutPadding) {
    // 2001-09-09 in any time zone.
    const std::chrono::sys_seconds september_2001{std::chrono::seconds{1000000000}};
    // Sets src's modification time to 1000000000 seconds after the epoch.
    stdfs::last_write_time(d / "src", std::chrono::file_clock::from_sys(september_2001));
    const std::string year = "2001";
    for (const std::string name : {"a.zip", "a.7z"}) {
        ASSERT_EQ(pack("D:\\" + name, "D:\\src").status, 0) << name;
        // TZ=UTC makes bsdtar print the entry dates in UTC.
        const Finished listed = run_tool({"/usr/bin/bsdtar", "-tvf", (d / name).string()}, {"TZ=UTC"});
        // Depending on the format, the folder entry is listed as " src/" or " src".
        size_t line = listed.out.find(" src/\n");
        if (line == std::string::npos) line = listed.out.find(" src\n");
        ASSERT_NE(line, std::string::npos) << listed.out;
        const size_t start = listed.out.rfind('\n', line) + 1;  // npos + 1: the first line
        const std::string folder_line = listed.out.substr(start, line - start);
        // An unset time would show as 1970; the folder's line must show 2001 instead.
        EXPECT_EQ(folder_line.find("1970"), std::string::npos) << name << ": " << folder_line;
        EXPECT_NE(folder_line.find(year), std::string::npos) << name << ": " << folder_line;
    }
    const std::string zip = [&] {
        std::ifstream in(d / "a.zip", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // The end-of-central-directory record (22 bytes, no comment) closes the file.
    ASSERT_GE(zip.size(), 22u);
    // The last 22 bytes must start with the end-of-central-directory signature, so nothing follows
    // the record.
    EXPECT_EQ(zip.substr(zip.size() - 22, 4), "PK\x05\x06");
    // A compressed tar is not padded to whole blocks either (a plain tar is).
    ASSERT_EQ(pack("D:\\small.tar.gz", "D:\\src").status, 0);
    // Even with the 100000-byte b.txt inside, the gzip archive stays under one 10240-byte block.
    EXPECT_LT(stdfs::file_size(d / "small.tar.gz"), 10240u);
}

TEST_F(Archiver, ReportsRefusedEntriesAndFailures) {
    // Writes a zip with an entry that climbs out of the destination, a symlink to "/", and one
    // ordinary file.
    write_archive(d / "bad.zip", "zip",
                  {{ArchiveItem::file, "../up.txt", "x"}, {ArchiveItem::symlink, "l", "/"}, {ArchiveItem::file, "k", "k"}});
    // Refused entries give exit 1, but the ordinary file k is still extracted and nothing lands
    // above dest.
    EXPECT_EQ(unpack("D:\\bad.zip", "D:\\dest\\").status, 1);
    EXPECT_TRUE(stdfs::exists(d / "dest" / "k"));
    EXPECT_FALSE(stdfs::exists(d / "up.txt"));
    // A missing archive exits 2.
    EXPECT_EQ(unpack("D:\\missing.zip", "D:\\dest\\").status, 2);
    // A fault rule on "x" for this archive makes the archiver exit 2 before it creates the
    // destination folder.
    platform::machine::add_fault_rule(machine->store(), {0, "winrar", "x", "D:\\bad.zip", 5, "denied"});
    EXPECT_EQ(unpack("D:\\bad.zip", "D:\\dest2\\").status, 2);
    EXPECT_FALSE(stdfs::exists(d / "dest2"));
}

}  // namespace
}  // namespace vestra::testing
