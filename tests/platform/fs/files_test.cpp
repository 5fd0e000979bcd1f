// File operations over the emulated drives: read-only honoured, atomic replace,
// copies and moves, and no symbolic link ever followed.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "base/codepage.h"
#include "platform/fs/fd.h"
#include "platform/fs/files.h"
#include "platform/fs/listing.h"
#include "platform/fs/streams.h"
#include "platform/fs/temp_file.h"
#include "platform/machine/fault_rules.h"
#include "support/temp_machine.h"

namespace vestra::platform::fs {
namespace {

namespace stdfs = std::filesystem;

// Fixture with D:\web made on a temporary machine, plus a folder outside the drives holding
// keep.txt. The link tests point at that folder to show nothing reaches it. win() is used to reach
// the host file behind a drive path.
class Files : public testing::TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        stdfs::create_directories(win("D:\\") / "web");
        outside = dir / "outside";
        stdfs::create_directories(outside);
        put(outside / "keep.txt", "outside");
    }

    // Writes raw bytes on the host side, without the layer under test.
    static void put(const stdfs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    // Reads the whole host file as raw bytes, so any code-page conversion made by the layer is
    // visible.
    static std::string get(const stdfs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Returns the number of the base::Error that op throws, or 0 if op returns normally. Any other
    // exception type passes through.
    int32_t error_of(const std::function<void()>& op) {
        try {
            op();
        } catch (const base::Error& e) {
            return e.number();
        }
        return 0;
    }

    stdfs::path outside;
};

TEST_F(Files, TextIsWrittenAndReadInTheAnsiCodePage) {
    replace_text_file(*machine, "D:\\web\\a.txt", "首页 ok");
    // On disk the bytes equal base::to_ansi of the text with code page 936 and differ from the
    // input, and reading converts them back.
    EXPECT_EQ(get(win("D:\\web\\a.txt")), base::to_ansi("首页 ok", 936));
    EXPECT_NE(get(win("D:\\web\\a.txt")), "首页 ok");
    // The read also succeeds as D:\WEB\A.TXT, so case is ignored.
    EXPECT_EQ(read_text_file(*machine, "D:\\WEB\\A.TXT"), "首页 ok");
    EXPECT_EQ(error_of([&] { read_file(*machine, "D:\\web\\missing.txt"); }), base::errors::file_not_found);
    // A missing file gives file_not_found, and a missing folder on the way gives path_not_found,
    // for both reads and replaces.
    EXPECT_EQ(error_of([&] { read_file(*machine, "D:\\nowhere\\a.txt"); }), base::errors::path_not_found);
    EXPECT_EQ(error_of([&] { replace_file(*machine, "D:\\nowhere\\a.txt", "x"); }), base::errors::path_not_found);
}

TEST_F(Files, ReplaceKeepsModeAndAttributesAndRefusesReadOnly) {
    // Mode 0600, set on the first write, and the hidden attribute both survive a later replace
    // that gives no mode.
    replace_file(*machine, "D:\\web\\a.txt", "one", 0600);
    set_attributes(*machine, "D:\\web\\a.txt", attribute::hidden);
    replace_file(*machine, "D:\\web\\a.txt", "two");
    EXPECT_EQ(get(win("D:\\web\\a.txt")), "two");
    EXPECT_EQ(stdfs::status(win("D:\\web\\a.txt")).permissions(), stdfs::perms::owner_read | stdfs::perms::owner_write);
    EXPECT_EQ(attributes(*machine, "D:\\web\\a.txt"), attribute::hidden);

    set_attributes(*machine, "D:\\web\\a.txt", attribute::read_only | attribute::hidden);
    // Read-only refuses the replace with permission_denied and leaves the old bytes.
    EXPECT_EQ(error_of([&] { replace_file(*machine, "D:\\web\\a.txt", "three"); }), errors::permission_denied);
    EXPECT_EQ(get(win("D:\\web\\a.txt")), "two");
    // Replacing a path that is a folder is refused the same way.
    EXPECT_EQ(error_of([&] { replace_file(*machine, "D:\\web", "x"); }), errors::permission_denied);
}

TEST_F(Files, TornWriteLeavesTheOldFileWhole) {
    replace_file(*machine, "D:\\web\\store.ini", "old");
    // The rule fails writes to store.ini with number 70. The old content survives, and the folder
    // still holds one entry, so no partial file is left.
    machine::add_fault_rule(machine->store(), {0, "fs", "write", "D:\\web\\store.ini", 70, "Permission denied"});
    EXPECT_EQ(error_of([&] { replace_file(*machine, "D:\\web\\store.ini", "new and longer"); }), 70);
    EXPECT_EQ(get(win("D:\\web\\store.ini")), "old");
    EXPECT_EQ(std::distance(stdfs::directory_iterator(win("D:\\web")), stdfs::directory_iterator()), 1);
}

// A file being written is nothing in its folder until it is put in place: a
// writer that gives up, or is killed part way, leaves nothing there, and one put
// over an existing file leaves no second name.
TEST_F(Files, AFileBeingWrittenIsNothingInItsFolderUntilPutInPlace) {
    const stdfs::path web = win("D:\\web");
    put(web / "old.txt", "old");
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto& e : stdfs::directory_iterator(web)) found.push_back(e.path().filename().string());
        return found;
    };
    const std::vector<std::string> only_old{"old.txt"};
    {
        // A writer dropped without commit leaves no name in the folder, either while it writes or
        // after it is gone.
        FileWriter abandoned(*machine, "D:\\web\\new.txt");
        abandoned.write("part");
        EXPECT_EQ(names(), only_old);
    }
    EXPECT_EQ(names(), only_old);
    // OLD.TXT is found as old.txt regardless of case. Commit replaces it in place and adds no
    // second name.
    FileWriter over(*machine, "D:\\web\\OLD.TXT");
    over.write("replaced");
    over.commit();
    EXPECT_EQ(names(), only_old);
    EXPECT_EQ(get(web / "old.txt"), "replaced");

    // The child writes part of a temporary file, signals through the pipe, and pauses until
    // killed, so the parent looks while the half-written file exists.
    int written[2];
    ASSERT_EQ(::pipe(written), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(written[0]);
        try {
            // The folder is opened on the host directly, and TempFile writes inside it.
            const detail::Fd folder(::open(web.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            detail::TempFile temp(folder.get());
            temp.write("half of it");
            // The child pauses only after its signal is written. Any failure goes on to _exit(1),
            // which closes the pipe and makes the parent's read fail.
            if (::write(written[1], "w", 1) == 1) ::pause();
        } catch (const base::Error&) {
        }
        ::_exit(1);
    }
    ::close(written[1]);
    char done = 0;
    ASSERT_EQ(::read(written[0], &done, 1), 1);  // 0: the child ended before writing
    ::close(written[0]);
    // While the child holds its half-written temporary file, the folder still lists only old.txt.
    EXPECT_EQ(names(), only_old);
    ::kill(child, SIGKILL);
    // Killing with SIGKILL leaves no chance to clean up, yet the name must still not appear.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_EQ(names(), only_old);
}

TEST_F(Files, FoldersAreMadeOneLevelAndRemovedOnlyWhenEmpty) {
    // create_folder makes a single level. An existing name in another case gives
    // file_already_exists, and a missing parent gives path_not_found.
    create_folder(*machine, "D:\\web\\Site");
    EXPECT_TRUE(folder_exists(*machine, "D:\\WEB\\site"));
    EXPECT_EQ(error_of([&] { create_folder(*machine, "D:\\web\\site"); }), errors::file_already_exists);
    EXPECT_EQ(error_of([&] { create_folder(*machine, "D:\\web\\x\\y"); }), base::errors::path_not_found);

    put(win("D:\\web\\site") / "f", "1");
    // A folder that is not empty gives path_file_access.
    EXPECT_EQ(error_of([&] { remove_folder(*machine, "D:\\web\\site"); }), errors::path_file_access);
    delete_file(*machine, "D:\\web\\site\\f");
    set_attributes(*machine, "D:\\web\\site", attribute::read_only);
    // A folder reports directory together with the read_only that was set.
    EXPECT_EQ(attributes(*machine, "D:\\web\\site"), attribute::read_only | attribute::directory);
    // A read-only folder refuses removal until its attributes are set back to normal.
    EXPECT_EQ(error_of([&] { remove_folder(*machine, "D:\\web\\site"); }), errors::permission_denied);
    set_attributes(*machine, "D:\\web\\site", attribute::normal);
    remove_folder(*machine, "D:\\web\\site");
    EXPECT_FALSE(folder_exists(*machine, "D:\\web\\site"));
    // The drive root cannot be removed.
    EXPECT_EQ(error_of([&] { remove_folder(*machine, "D:\\"); }), errors::permission_denied);
    // A missing drive is never made by accident.
    EXPECT_EQ(error_of([&] { create_folder(*machine, "Q:\\"); }), base::errors::path_not_found);
    // Q: does not exist, so neither call makes it, and no drives/q folder appears on the host.
    EXPECT_EQ(error_of([&] { replace_file(*machine, "Q:\\", "x"); }), base::errors::path_not_found);
    EXPECT_FALSE(stdfs::exists(machine->root() / "drives" / "q"));
}

// Read-only refuses delete unless the force argument is true. Deleting a folder path gives
// file_not_found.
TEST_F(Files, DeleteHonoursReadOnlyUnlessForced) {
    put(win("D:\\web") / "r.txt", "r");
    set_attributes(*machine, "D:\\web\\r.txt", attribute::read_only);
    EXPECT_EQ(error_of([&] { delete_file(*machine, "D:\\web\\r.txt"); }), errors::permission_denied);
    EXPECT_TRUE(file_exists(*machine, "D:\\web\\r.txt"));
    delete_file(*machine, "D:\\web\\r.txt", true);
    EXPECT_FALSE(file_exists(*machine, "D:\\web\\r.txt"));
    EXPECT_EQ(error_of([&] { delete_file(*machine, "D:\\web\\r.txt"); }), base::errors::file_not_found);
    EXPECT_EQ(error_of([&] { delete_file(*machine, "D:\\web"); }), base::errors::file_not_found);
}

TEST_F(Files, SymbolicLinksAreNeverFollowed) {
    // A folder link and a file link inside D:\web both point outside.
    stdfs::create_directory_symlink(outside, win("D:\\web") / "dirlink");
    stdfs::create_symlink(outside / "keep.txt", win("D:\\web") / "filelink");

    // Links count as neither folders nor files. A path through the folder link gives
    // path_not_found, and the file link gives file_not_found.
    EXPECT_FALSE(folder_exists(*machine, "D:\\web\\dirlink"));
    EXPECT_FALSE(file_exists(*machine, "D:\\web\\dirlink\\keep.txt"));
    EXPECT_FALSE(file_exists(*machine, "D:\\web\\filelink"));
    EXPECT_EQ(error_of([&] { read_file(*machine, "D:\\web\\dirlink\\keep.txt"); }), base::errors::path_not_found);
    EXPECT_EQ(error_of([&] { read_file(*machine, "D:\\web\\filelink"); }), base::errors::file_not_found);
    EXPECT_EQ(error_of([&] { replace_file(*machine, "D:\\web\\dirlink\\keep.txt", "x"); }),
              base::errors::path_not_found);
    EXPECT_EQ(error_of([&] { delete_file(*machine, "D:\\web\\dirlink\\keep.txt"); }), base::errors::path_not_found);
    EXPECT_EQ(error_of([&] { copy_folder(*machine, "D:\\web\\dirlink", "D:\\web\\copy"); }),
              base::errors::path_not_found);
    // The file link reports the alias attribute.
    EXPECT_EQ(attributes(*machine, "D:\\web\\filelink"), attribute::alias);

    // Replacing or deleting a link works on the link itself.
    replace_file(*machine, "D:\\web\\filelink", "mine");
    // The replace writes a regular file where the link was.
    EXPECT_FALSE(stdfs::is_symlink(win("D:\\web") / "filelink"));
    delete_file(*machine, "D:\\web\\dirlink");
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(win("D:\\web") / "dirlink")));
    // The target outside is left unchanged by both steps.
    EXPECT_EQ(get(outside / "keep.txt"), "outside");
}

TEST_F(Files, CopyFileOverwritesOnlyWhenAllowed) {
    put(win("D:\\web") / "a.txt", "new");
    set_attributes(*machine, "D:\\web\\a.txt", attribute::hidden);
    create_folder(*machine, "D:\\web\\into");
    // A destination ending in a backslash is a folder to copy into. The copy keeps the source name
    // and its hidden attribute.
    copy_file(*machine, "D:\\web\\a.txt", "D:\\web\\INTO\\");
    EXPECT_EQ(get(win("D:\\web\\into") / "a.txt"), "new");
    EXPECT_EQ(attributes(*machine, "D:\\web\\into\\a.txt"), attribute::hidden);

    put(win("D:\\web") / "b.txt", "old");
    // With overwrite false, an existing target is refused.
    EXPECT_EQ(error_of([&] { copy_file(*machine, "D:\\web\\a.txt", "D:\\web\\b.txt", false); }),
              errors::file_already_exists);
    set_attributes(*machine, "D:\\web\\b.txt", attribute::read_only);
    // A read-only target is refused even when overwrite is allowed, and it keeps its old bytes.
    EXPECT_EQ(error_of([&] { copy_file(*machine, "D:\\web\\a.txt", "D:\\web\\b.txt"); }), errors::permission_denied);
    EXPECT_EQ(get(win("D:\\web") / "b.txt"), "old");
    // An existing folder named without a trailing backslash is taken as a file target and refused.
    EXPECT_EQ(error_of([&] { copy_file(*machine, "D:\\web\\a.txt", "D:\\web\\into"); }), errors::permission_denied);
    // A trailing backslash to a folder that does not exist gives path_not_found.
    EXPECT_EQ(error_of([&] { copy_file(*machine, "D:\\web\\a.txt", "D:\\web\\none\\"); }),
              base::errors::path_not_found);
}

TEST_F(Files, CopyFolderMergesAndSkipsLinks) {
    stdfs::create_directories(win("D:\\web") / "src" / "sub");
    put(win("D:\\web\\src") / "a.txt", "new a");
    put(win("D:\\web\\src\\sub") / "b.txt", "b");
    stdfs::create_directory_symlink(outside, win("D:\\web\\src") / "link");
    stdfs::create_directories(win("D:\\web") / "dst");
    put(win("D:\\web\\dst") / "a.txt", "old a");
    put(win("D:\\web\\dst") / "other.txt", "other");

    // Copying into an existing folder merges: a.txt is overwritten, sub is added, other.txt is
    // kept, and the link is skipped.
    copy_folder(*machine, "D:\\web\\src", "D:\\web\\dst");
    EXPECT_EQ(get(win("D:\\web\\dst") / "a.txt"), "new a");
    EXPECT_EQ(get(win("D:\\web\\dst\\sub") / "b.txt"), "b");
    EXPECT_EQ(get(win("D:\\web\\dst") / "other.txt"), "other");
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(win("D:\\web\\dst") / "link")));

    // With a trailing backslash, src is copied as a new folder dst\src.
    copy_folder(*machine, "D:\\web\\src", "D:\\web\\dst\\");
    EXPECT_EQ(get(win("D:\\web\\dst\\src\\sub") / "b.txt"), "b");
    // Copying a folder into itself is refused before anything is made.
    EXPECT_EQ(error_of([&] { copy_folder(*machine, "D:\\web\\src", "D:\\web\\src\\sub\\x"); }),
              errors::permission_denied);
    EXPECT_FALSE(stdfs::exists(win("D:\\web\\src\\sub") / "x"));
}

TEST_F(Files, MovesRefuseAnExistingTargetButRenameCase) {
    put(win("D:\\web") / "a.txt", "a");
    put(win("D:\\web") / "b.txt", "b");
    // A target that exists under another case is refused, but a target naming the same file in
    // another case renames it.
    EXPECT_EQ(error_of([&] { move_file(*machine, "D:\\web\\a.txt", "D:\\web\\B.TXT"); }), errors::file_already_exists);
    move_file(*machine, "D:\\web\\a.txt", "D:\\web\\A.txt");
    EXPECT_TRUE(stdfs::exists(win("D:\\web") / "A.txt"));
    EXPECT_FALSE(stdfs::exists(win("D:\\web") / "a.txt"));

    stdfs::create_directories(win("D:\\web") / "f1" / "deep");
    stdfs::create_directories(win("D:\\web") / "f2");
    // A folder moved onto an existing name is refused, and one moved into itself gives
    // permission_denied. A trailing backslash moves it under the target folder.
    EXPECT_EQ(error_of([&] { move_folder(*machine, "D:\\web\\f1", "D:\\web\\f2"); }), errors::file_already_exists);
    EXPECT_EQ(error_of([&] { move_folder(*machine, "D:\\web\\f1", "D:\\web\\f1\\deep\\x"); }),
              errors::permission_denied);
    move_folder(*machine, "D:\\web\\f1", "D:\\web\\f2\\");
    EXPECT_TRUE(folder_exists(*machine, "D:\\web\\f2\\f1\\deep"));
    move_file(*machine, "D:\\web\\A.txt", "D:\\web\\f2\\f1\\c.txt");
    EXPECT_EQ(get(win("D:\\web\\f2\\f1") / "c.txt"), "a");
}

TEST_F(Files, ListingShowsEveryKindInNameOrder) {
    put(win("D:\\web") / "b.txt", "12345");
    put(win("D:\\web") / "A.txt", "");
    set_attributes(*machine, "D:\\web\\A.txt", attribute::hidden | attribute::system);
    stdfs::create_directories(win("D:\\web") / "c");
    stdfs::create_symlink(outside, win("D:\\web") / "d");
    const auto entries = list_folder(*machine, "D:\\WEB\\");
    // The four entries come back as A.txt, b.txt, the folder c and the link d. The link is listed
    // with its own kind rather than being followed.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "A.txt");
    EXPECT_EQ(entries[1].name, "b.txt");
    EXPECT_EQ(entries[1].size, 5u);
    EXPECT_EQ(entries[2].kind, EntryKind::folder);
    EXPECT_EQ(entries[3].kind, EntryKind::link);
    // Listing a file gives path_not_found.
    EXPECT_EQ(error_of([&] { list_folder(*machine, "D:\\web\\b.txt"); }), base::errors::path_not_found);
}

TEST_F(Files, UsageRoundsEachFileToClustersAndSkipsLinks) {
    stdfs::create_directories(win("D:\\web") / "s" / "t");
    put(win("D:\\web") / "empty", "");
    put(win("D:\\web") / "full", std::string(4096, 'x'));
    put(win("D:\\web\\s\\t") / "one", "1");
    stdfs::create_directory_symlink(outside, win("D:\\web") / "link");
    stdfs::create_symlink(outside / "keep.txt", win("D:\\web") / "flink");

    // With 4096-byte clusters, the two top-level files give 12288 allocated bytes. Neither link is
    // counted, and s is counted as one subfolder.
    const FolderUsage top = folder_usage(*machine, "D:\\web", 4096, false);
    EXPECT_EQ(top.files, 2u);
    EXPECT_EQ(top.allocated, 4096u + 8192u);
    EXPECT_EQ(top.subfolders, 1u);
    // Recursing adds the one-byte file under s\t, giving 4097 bytes and another 4096 allocated.
    const FolderUsage all = folder_usage(*machine, "D:\\web", 4096, true);
    EXPECT_EQ(all.files, 3u);
    EXPECT_EQ(all.bytes, 4097u);
    EXPECT_EQ(all.allocated, 4096u + 8192u + 4096u);
    // A cluster size of 0 gives 0 allocated.
    EXPECT_EQ(folder_usage(*machine, "D:\\web", 0, true).allocated, 0u);
    EXPECT_EQ(error_of([&] { folder_usage(*machine, "D:\\web\\missing", 4096, true); }),
              base::errors::path_not_found);
}

}  // namespace
}  // namespace vestra::platform::fs
