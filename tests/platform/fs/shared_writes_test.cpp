// Writers at once in one folder: each checks the quota against the usage every
// writer sees, and each name is matched when its file is put in place. The
// interleavings are made explicit by running two writers side by side.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/fs/files.h"
#include "platform/fs/listing.h"
#include "platform/fs/store_files.h"
#include "platform/fs/streams.h"
#include "platform/quota/directory_quotas.h"
#include "support/temp_machine.h"

namespace vestra::platform::fs {
namespace {

namespace stdfs = std::filesystem;

constexpr int64_t kLimit = 1024 * 1024;
const std::string kBig(600 * 1024, 'b');

class SharedWrites : public testing::TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        stdfs::create_directories(win("D:\\") / "site" / "src");
        std::ofstream(win("D:\\site\\src") / "big.bin") << kBig;
        ASSERT_TRUE(quota::add_directory_quota(*machine, {"drives/d/site", "D:\\site", 4 * kLimit}));
        ASSERT_TRUE(quota::add_directory_quota(*machine, {"drives/d/site/q", "D:\\site\\q", kLimit}));
    }

    static void write_file(FolderWriter& writer, const std::string& name, const std::string& bytes) {
        FileWriter file = writer.file({name});
        file.write(bytes);
        file.commit();
    }

    uintmax_t used(const stdfs::path& folder) {
        uintmax_t bytes = 0;
        for (const auto& e : stdfs::recursive_directory_iterator(folder))
            if (e.is_regular_file()) bytes += e.file_size();
        return bytes;
    }
};

// The first writer has charged (and so learnt the usage) before the second
// writes; its own later write must still see what the second added.
TEST_F(SharedWrites, AQuotaHoldsAgainstAWriterThatCameInBetween) {
    struct Case {
        std::string second;
        std::function<void()> write_between;
    };
    const std::vector<Case> cases = {
        {"an unpacking",
         [&] {
             FolderWriter other(*machine, "D:\\site\\q\\two");
             write_file(other, "b.bin", kBig);
         }},
        {"a folder copy", [&] { copy_folder(*machine, "D:\\site\\src", "D:\\site\\q\\two"); }},
    };
    for (const Case& c : cases) {
        stdfs::remove_all(win("D:\\site\\q"));
        FolderWriter first(*machine, "D:\\site\\q\\one");
        write_file(first, "small.txt", "s");
        c.write_between();
        try {
            write_file(first, "a.bin", kBig);
            ADD_FAILURE() << c.second << ": written past the quota";
        } catch (const base::Error& e) {
            EXPECT_EQ(e.number(), errors::disk_full) << c.second;
        }
        EXPECT_LE(used(win("D:\\site\\q")), static_cast<uintmax_t>(kLimit)) << c.second;
        EXPECT_FALSE(stdfs::exists(win("D:\\site\\q\\one") / "a.bin")) << c.second;
    }
}

// A file given up (damaged, failed) gives its bytes back: the next one fits.
TEST_F(SharedWrites, AFileNeverPutInPlaceGivesItsBytesBack) {
    FolderWriter writer(*machine, "D:\\site\\q");
    {
        FileWriter abandoned = writer.file({"a.bin"});
        abandoned.write(kBig);
    }
    write_file(writer, "b.bin", kBig);
    FolderWriter later(*machine, "D:\\site\\q\\more");
    EXPECT_THROW(write_file(later, "c.bin", kBig), base::Error);
    EXPECT_EQ(list_folder(*machine, "D:\\site\\q").size(), 2u);  // b.bin and more
}

TEST_F(SharedWrites, ANameMadeInAnotherCaseMeanwhileIsTheFileReplaced) {
    FolderWriter writer(*machine, "D:\\site\\names");
    write_file(writer, "first.txt", "listed before");
    FileWriter file = writer.file({"readme.txt"});
    file.write("from the archive");
    ASSERT_TRUE(create_new_file(*machine, "D:\\site\\names\\README.TXT", "made meanwhile", 0644));
    file.commit();
    // Another writer's entry made in another case is found as that name too.
    replace_file(*machine, "D:\\site\\names\\Sub", "x");
    EXPECT_THROW(writer.make_folders({"SUB"}), base::Error);
    std::vector<std::string> names;
    for (const auto& entry : list_folder(*machine, "D:\\site\\names")) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"first.txt", "README.TXT", "Sub"}));
    EXPECT_EQ(read_file(*machine, "D:\\site\\names\\readme.txt"), "from the archive");
}

}  // namespace
}  // namespace vestra::platform::fs
