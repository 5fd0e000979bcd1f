// Writers at once in one folder: each checks the quota against the usage every
// writer sees, and each name is matched when its file is put in place. The
// interleavings are made explicit by running two writers side by side.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/fs/files.h"
#include "platform/fs/folder_watches.h"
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

// A writer that goes on in a folder looks names up in an index of it, not by
// reading it: read or indexed, an entry another process has made there
// meanwhile, in another case, is the one the writer's file replaces, and a
// folder made so is refused.
TEST_F(SharedWrites, EntriesAnotherProcessMadeMeanwhileAreFoundReadOrIndexed) {
    struct Case {
        int written_before;
        bool indexed;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{40, true}}) {
        const std::string folder = "D:\\site\\w" + std::to_string(c.written_before);
        FolderWriter writer(*machine, folder);
        for (int i = 0; i < c.written_before; ++i) write_file(writer, "before" + std::to_string(i) + ".txt", "b");
        FileWriter file = writer.file({"readme.txt"});
        FolderWriter second(*machine, folder);  // as a second unpacking would
        FileWriter notes = second.file({"NOTES"});
        EXPECT_EQ(watches_on(win(folder)), c.indexed ? 1 : 0) << c.written_before;
        file.write("from the archive");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::ofstream(win(folder) / "README.TXT") << "made meanwhile";
            ::_exit(::mkdir((win(folder) / "Notes").c_str(), 0755) == 0 ? 0 : 1);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(status, 0);
        file.commit();
        try {
            notes.commit();
            ADD_FAILURE() << c.written_before << ": a file put in place over a folder";
        } catch (const base::Error& e) {
            EXPECT_EQ(e.number(), errors::permission_denied) << c.written_before;
        }
        const auto entries = list_folder(*machine, folder);
        ASSERT_EQ(entries.size(), static_cast<size_t>(c.written_before) + 2) << c.written_before;
        std::vector<std::string> made;
        for (const auto& entry : entries)
            if (!entry.name.starts_with("before")) made.push_back(entry.name);
        EXPECT_EQ(made, (std::vector<std::string>{"Notes", "README.TXT"})) << c.written_before;
        EXPECT_EQ(read_file(*machine, folder + "\\readme.txt"), "from the archive") << c.written_before;
    }
}

}  // namespace
}  // namespace vestra::platform::fs
