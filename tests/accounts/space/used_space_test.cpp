// spaceknumss and GetSubFolders: files rounded to whole clusters, subfolders at
// any depth through WMI, links counted as nothing.
#include <fstream>

#include "platform/machine/fault_rules.h"
#include "support/temp_machine.h"

namespace vestra::accounts::space {
namespace {

namespace stdfs = std::filesystem;
using base::Variant;

// Fixture with drive D and an empty folder D:\s, where each test builds the files whose space is
// measured. space() gives spaceknumss's answer in kilobytes, and sub() gives GetSubFolders's
// answer in bytes, showing "Empty" for an empty value so it can be told apart from "0".
class UsedSpace : public testing::TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        machine->add_drive('d');  // 512 x 8: 4096-byte clusters
        root = win("D:\\") / "s";
        stdfs::create_directories(root);
    }

    // Writes a file of exactly size bytes.
    static void put(const stdfs::path& path, size_t size) { std::ofstream(path, std::ios::binary) << std::string(size, 'x'); }
    std::string space(const char* path) { return testing::text_of(call("spaceknumss", {Variant(path)})); }
    std::string sub(const char* path) {
        const auto result = call("GetSubFolders", {Variant(path)});
        // An empty value on success becomes "Empty"; anything else is its text, including an
        // error.
        return result.ok() && result.value.is_empty() ? "Empty" : testing::text_of(result);
    }

    stdfs::path root;
};

TEST_F(UsedSpace, EveryFileTakesOneClusterMoreThanItFills) {
    struct Case {
        size_t size;
        const char* kb;
    };
    // Each file counts (size / 4096 + 1) clusters of 4096 bytes: 0 or 4095 bytes give 1 cluster (4
    // KB), while 4096 or 4097 give 2 clusters (8 KB).
    for (const Case c : {Case{0, "4"}, Case{1, "4"}, Case{4095, "4"}, Case{4096, "8"}, Case{4097, "8"},
                         Case{1000, "4"}}) {
        SCOPED_TRACE(c.size);
        stdfs::remove_all(root);
        stdfs::create_directories(root);
        put(root / "f", c.size);
        EXPECT_EQ(space("D:\\s"), c.kb);
    }
    put(root / "g", 0);
    put(root / "f", 4096);
    // g holds 0 bytes, giving 4096, and f holds 4096, giving 8192; 12288 / 1024 = 12.
    EXPECT_EQ(space("D:\\s"), "12");  // 4096 + 8192 bytes

    // From here on, clusters are 512 bytes.
    machine->set_drive_geometry('d', {512, 1});
    put(root / "f", 100);
    EXPECT_EQ(space("D:\\s"), "1");  // 512 + 512 bytes
    put(root / "f", 600);
    // f at 600 bytes takes (600 / 512 + 1) * 512 = 1024 and g takes 512, so 1536 bytes shows as
    // 1.5.
    EXPECT_EQ(space("D:\\s"), "1.5");
}

TEST_F(UsedSpace, SubfoldersAtAnyDepthCountOnceAndLinksNotAtAll) {
    stdfs::create_directories(root / "a" / "b" / "c");
    stdfs::create_directories(root / "it's");
    put(root / "top", 1);
    put(root / "a" / "one", 1);
    put(root / "a" / "b" / "c" / "deep", 5000);
    put(root / "it's" / "q", 0);
    stdfs::create_directory_symlink(dir, root / "a" / "link");
    stdfs::create_symlink(root / "top", root / "a" / "b" / "flink");

    // Only files in subfolders count: a/one gives 4096, a/b/c/deep (5000 bytes) gives 8192 and
    // it's/q gives 4096, while top and both links add nothing.
    EXPECT_EQ(sub("D:\\s"), std::to_string(4096 + 8192 + 4096));
    // Adds top's 4096 to 16384, so 20480 / 1024 = 20; an upper-case path with a trailing backslash
    // is accepted.
    EXPECT_EQ(space("D:\\S\\"), std::to_string((4096 + 4096 + 8192 + 4096) / 1024));
    EXPECT_EQ(sub("D:\\s\\a\\b"), "8192");
    // A folder holding only a file, with no subfolders, gives an empty value; the apostrophe in
    // the path is accepted.
    EXPECT_EQ(sub("D:\\s\\it's"), "Empty");
}

TEST_F(UsedSpace, EmptyFoldersAndMissingOnes) {
    EXPECT_EQ(space("D:\\s"), "0");
    EXPECT_EQ(sub("D:\\s"), "Empty");
    stdfs::create_directories(root / "empty");
    // A single empty subfolder turns "Empty" into "0".
    EXPECT_EQ(sub("D:\\s"), "0");
    EXPECT_EQ(space("D:\\s"), "0");

    // A missing folder or drive gives "error 76".
    EXPECT_EQ(space("D:\\missing"), "error 76");
    EXPECT_NE(sub("D:\\missing").rfind("error ", 0), std::string::npos);
    EXPECT_EQ(space("Q:\\s"), "error 76");
}

TEST_F(UsedSpace, AClusterSizeOfZeroFailsOnlyWhenThereAreFiles) {
    platform::machine::add_fault_rule(machine->store(), {0, "system", "GetDiskFreeSpace", "D:\\", 21, "not ready"});
    stdfs::create_directories(root / "empty");
    // Without files, no cluster size is needed, so both members still give "0".
    EXPECT_EQ(space("D:\\s"), "0");
    EXPECT_EQ(sub("D:\\s"), "0");
    put(root / "empty" / "f", 1);
    // Once a file must be rounded, both members give "error 11".
    EXPECT_EQ(space("D:\\s"), "error 11");
    EXPECT_EQ(sub("D:\\s"), "error 11");
}

}  // namespace
}  // namespace vestra::accounts::space
