// delTree and delTreefile over a tree with marked files, a file that cannot be
// deleted and links pointing outside.
#include <fstream>

#include "platform/fs/files.h"
#include "platform/machine/fault_rules.h"
#include "support/temp_machine.h"

namespace vestra::platform::fs {
namespace {

namespace stdfs = std::filesystem;
namespace fs = platform::fs;
using base::Variant;

// Fixture: builds, under the temp machine's folder, an "outside" tree and a D:\www\site tree whose
// links point into it, so each test can check both what the calls remove and what they must leave.
class DelTree : public testing::TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        // outside lies under dir, not under the site, so the two links made below are the only
        // route from the site to it; a walk that followed them would delete the keep.txt files.
        outside = dir / "outside";
        stdfs::create_directories(outside / "inner");
        put(outside / "keep.txt");
        put(outside / "inner" / "keep.txt");

        // D:\www\site: a read-only file, a hidden read-only folder holding a
        // hidden and a system file, a nested folder, and two links outward.
        site = win("D:\\") / "www" / "site";
        stdfs::create_directories(site / "sub" / "deep");
        stdfs::create_directories(site / "later");
        put(site / "ro.txt");
        put(site / "sub" / "hidden.txt");
        put(site / "sub" / "deep" / "system.txt");
        put(site / "later" / "x.txt");
        stdfs::create_directory_symlink(outside, site / "dirlink");
        stdfs::create_symlink(outside / "keep.txt", site / "sub" / "filelink");
        // The marks are set after the files exist; the read-only, hidden and system ones are what
        // the calls have to get past.
        mark("D:\\www\\site\\ro.txt", fs::attribute::read_only);
        mark("D:\\www\\site\\sub", fs::attribute::read_only | fs::attribute::hidden);
        mark("D:\\www\\site\\sub\\hidden.txt", fs::attribute::hidden | fs::attribute::read_only);
        mark("D:\\www\\site\\sub\\deep\\system.txt", fs::attribute::system);
    }

    // The temporary ofstream is closed when the statement ends, so the file is complete before any
    // call.
    static void put(const stdfs::path& path) { std::ofstream(path) << "data"; }
    // Goes through the machine, not std::filesystem, so the marks are the ones fs::attributes
    // reads back.
    void mark(const char* path, uint32_t marks) { fs::set_attributes(*machine, path, marks); }
    void expect_outside_untouched() {
        EXPECT_TRUE(stdfs::exists(outside / "keep.txt"));
        EXPECT_TRUE(stdfs::exists(outside / "inner" / "keep.txt"));
    }

    stdfs::path outside;
    stdfs::path site;
};

TEST_F(DelTree, RemovesTheWholeTreeAndNothingOutsideIt) {
    // The letter case differs from how the folder was made and a trailing backslash is added; the
    // tree is still found.
    const auto result = call("delTree", {Variant("D:\\WWW\\site\\")});
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.value.is_empty());
    // symlink_status checks the site entry itself, not whatever a link would resolve to.
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(site)));
    // Only the named folder goes; its parent stays.
    EXPECT_TRUE(stdfs::exists(win("D:\\www")));
    expect_outside_untouched();
}

TEST_F(DelTree, AFileThatStaysKeepsOnlyItsChainOfFolders) {
    // The delete of system.txt fails with code 70; the walk carries on and the call still returns
    // an empty value.
    platform::machine::add_fault_rule(machine->store(),
                            {0, "fs", "delete", "D:\\www\\site\\sub\\deep\\system.txt", 70, "Permission denied"});
    const auto result = call("delTree", {Variant("D:\\www\\site")});
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.value.is_empty());
    EXPECT_TRUE(stdfs::exists(site / "sub" / "deep" / "system.txt"));
    // Its attributes were reset before the delete failed.
    EXPECT_EQ(fs::attributes(*machine, "D:\\www\\site\\sub\\deep\\system.txt"), fs::attribute::normal);
    EXPECT_FALSE(stdfs::exists(site / "ro.txt"));
    EXPECT_FALSE(stdfs::exists(site / "sub" / "hidden.txt"));
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(site / "sub" / "filelink")));
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(site / "dirlink")));
    EXPECT_FALSE(stdfs::exists(site / "later"));  // after the folder that stays
    expect_outside_untouched();
}

// Deeper than the walk holds folders open: the folders above are found again on
// the way back up, and a file that stays keeps its chain there too.
TEST_F(DelTree, ADeepChainIsWalkedToTheEndAndBack) {
    // The loop makes 151 nested folders, levels 0 to 150, each one level deeper than the last and
    // holding its own f.txt; the file at level 120 cannot be deleted.
    constexpr int levels = 150, kept = 120;
    std::string windows = "D:\\www\\deep";
    stdfs::path host = win("D:\\www") / "deep";
    std::string kept_file;
    for (int i = 0; i <= levels; ++i) {
        stdfs::create_directories(host);
        put(host / "f.txt");
        // Taken before the next "\d" is appended, so it names the f.txt at level kept.
        if (i == kept) kept_file = windows + "\\f.txt";
        windows += "\\d";
        host /= "d";
    }
    platform::machine::add_fault_rule(machine->store(), {0, "fs", "delete", kept_file, 70, "Permission denied"});
    // The result is not checked here; only what is left on disk is.
    call("delTree", {Variant("D:\\www\\deep")});
    EXPECT_TRUE(fs::file_exists(*machine, kept_file));
    stdfs::path level = win("D:\\www") / "deep";
    // Levels 0 to 119 lose their files; level then names the folder at level 120, whose child
    // folders from level 121 down must be gone.
    for (int i = 0; i < kept; ++i, level /= "d") EXPECT_FALSE(stdfs::exists(level / "f.txt")) << i;
    EXPECT_FALSE(stdfs::exists(level / "d"));

    // With the rule cleared, the same call removes the remaining chain.
    platform::machine::clear_fault_rules(machine->store());
    call("delTree", {Variant("D:\\www\\deep")});
    EXPECT_FALSE(stdfs::exists(win("D:\\www") / "deep"));
}

TEST_F(DelTree, DelTreefileRemovesOnlyTheFilesLyingDirectlyInTheFolder) {
    // A hidden file lying directly in the site, to show that the mark does not stop its removal.
    put(site / "hidden.txt");
    mark("D:\\www\\site\\hidden.txt", fs::attribute::hidden);
    const auto result = call("delTreefile", {Variant("D:\\www\\site")});
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.value.is_empty());
    EXPECT_FALSE(stdfs::exists(site / "ro.txt"));
    EXPECT_FALSE(stdfs::exists(site / "hidden.txt"));
    // The link counts as an entry of the folder and is removed without being followed.
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(site / "dirlink")));
    EXPECT_TRUE(stdfs::exists(site / "sub" / "hidden.txt"));
    EXPECT_TRUE(stdfs::exists(site / "sub" / "deep" / "system.txt"));
    EXPECT_TRUE(stdfs::exists(site / "later" / "x.txt"));
    // sub keeps only the directory attribute: its read-only and hidden marks were cleared, though
    // its contents stay marked.
    EXPECT_EQ(fs::attributes(*machine, "D:\\www\\site\\sub"), fs::attribute::directory);
    EXPECT_EQ(fs::attributes(*machine, "D:\\www\\site\\sub\\hidden.txt"),
              fs::attribute::hidden | fs::attribute::read_only);
    expect_outside_untouched();
}

TEST_F(DelTree, PathsThatNameNoFolderChangeNothing) {
    for (const char* member : {"delTree", "delTreefile"}) {
        // A missing folder, a file, a relative path, an empty Variant and an array; each must give
        // an ok, empty result.
        for (Variant path : {Variant("D:\\www\\missing"), Variant("D:\\www\\site\\ro.txt"), Variant("relative"),
                             Variant(), Variant(base::Array{Variant(1)})}) {
            SCOPED_TRACE(member);
            const auto result = call(member, {path});
            ASSERT_TRUE(result.ok());
            EXPECT_TRUE(result.value.is_empty());
        }
    }
    // The file passed as a folder also keeps its read-only mark.
    EXPECT_EQ(fs::attributes(*machine, "D:\\www\\site\\ro.txt"), fs::attribute::read_only);
    // A link given as the folder is not followed.
    call("delTree", {Variant("D:\\www\\site\\dirlink")});
    call("delTreefile", {Variant("D:\\www\\site\\dirlink")});
    expect_outside_untouched();
}

}  // namespace
}  // namespace vestra::platform::fs
